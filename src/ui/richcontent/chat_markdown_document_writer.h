#pragma once

#include "markdown/chat_markdown_document.h"

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>
#include <QTextDocument>
#include <QUrl>

#include <functional>
#include <optional>

// Writes chat text into a QTextDocument for Qt's text layout: parsed markdown as styled blocks
// (headings, lists, quotes, highlighted code, tables, rules, chips, links, pictures), or plain text
// as typed. GUI thread (documents shown by text items live there).

// The look a text is written in.
struct ChatTextLook {
    QFont bodyFont;
    QColor textColor;
    QColor linkColor;
    bool darkAppearance = true;
    qreal maxImageWidth = 440; // a picture wider than this is drawn scaled down
    bool operator==(const ChatTextLook &) const = default;
};

// A picture the document may show in place of a markdown image: the name under which the document
// holds it as a resource, and its size in pixels.
struct ChatTextPicture {
    QUrl resourceName;
    QSize size;
};

namespace ChatMarkdownDocumentWriter {

// Answers, for an image's source as written, the picture to show; nothing shows the image's
// "[Image: label]" placeholder instead.
using PictureLookup = std::function<std::optional<ChatTextPicture>(const QString &source)>;

// Replaces the document's content with the parsed markdown. The document must have an
// InlineCodeChipObject registered for chips to draw.
void writeRich(QTextDocument &document, const ChatMarkdownDocument &markdown, const ChatTextLook &look,
    const PictureLookup &pictures);

// Replaces the document's content with the text as typed (markup shows), lines 4 points apart.
void writePlain(QTextDocument &document, QStringView text, const ChatTextLook &look);

// Adds text at the end of a document written by writePlain, as writePlain would have written it:
// the cost depends on the text added, not on the document's length.
void appendPlain(QTextDocument &document, QStringView text, const ChatTextLook &look);

// The document's text from one position to another as the user copies it: a chip gives its code, a
// picture its label, and line and paragraph breaks give line feeds.
QString copiedText(const QTextDocument &document, int from, int to);

// The sources, as written, of the markdown's images in order (once each).
QStringList imageSources(const ChatMarkdownDocument &markdown);

} // namespace ChatMarkdownDocumentWriter
