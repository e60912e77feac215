#pragma once

#include "markdown/markdown_inline_scan.h"

#include <QList>
#include <QString>
#include <QStringView>

// The inline level of message markdown: code spans, images, links, strong and emphasised text in
// the text of one block. Hand-written scanners that give the results of the dialect's patterns and
// look at each character a bounded number of times, so any text converts in time linear in its
// length. Pure, safe on any thread.
namespace MarkdownInline {

// Counts the characters the scanners look at (tests use it to show that the work stays linear in
// the length of hostile input).
using Work = MarkdownInlineScan::Work;

// Buffers one conversion reuses from block to block, so that once they have grown converting a
// block's text allocates nothing. Not shared between threads.
struct Scratch {
    QString passes[2]; // the text between passes, each pass reading one and writing the other
    QString tokenHTML; // the HTML the tokens stand for, end to end
    QList<qsizetype> tokenEnds; // where each token's HTML ends in tokenHTML
};

// The HTML of one block's text. Images load from http(s), data and local files (through the
// cv-file scheme) when showImages is set, else show as "[Image: name]"; relative paths resolve
// against projectFolder.
QString toHTML(QStringView text, bool showImages, const QString &projectFolder, Work *work = nullptr);

// The same, appended to `out`.
void appendHTML(QString &out, QStringView text, bool showImages, const QString &projectFolder, Work *work = nullptr);
void appendHTML(QString &out, QStringView text, bool showImages, const QString &projectFolder, Scratch &scratch,
    Work *work = nullptr);

// The same with each line feed of the HTML written as "<br>" (a paragraph's lines).
void appendHTMLWithLineBreaks(
    QString &out, QStringView text, bool showImages, const QString &projectFolder, Scratch &scratch);

// The text with every markdown image replaced by its "[Image: name]" placeholder (markdown text,
// not HTML) when images are off; unchanged when they are on.
QString hideImagesIfDisabled(QStringView text, bool showImages, Work *work = nullptr);

} // namespace MarkdownInline
