#pragma once

#include "markdown/markdown_inline_scan.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The one escaping rule of the transcript page, and the replacement texts the inline markdown
// conversion puts in place of emphasis and of images that are not shown.
namespace HtmlEscaping {

// "&" first, then "<", ">", '"' and "'"; nothing else changes. Every text and attribute value that
// enters the page's mark-up goes through this.
QString escapeHTML(QStringView text);
// The same rule, appending to `out` (the builders' hot paths write into one buffer).
void appendEscapedHTML(QString &out, QStringView text);
// The same rule applied to `text` itself, which keeps its buffer when nothing needs escaping.
void escapeHTMLIn(QString &text);
// When anything in `text` needs escaping, its escaped form replaces what `out` held and the answer
// is true; else `out` is untouched and the answer false.
bool escapeHTMLInto(QStringView text, QString &out);

// Replacement of a bold or italic match; captures[0] is the whole match, captures[1] the already
// escaped inner text (empty when absent).
QString strongEmphasisHTML(const QStringList &captures);
QString emphasisHTML(const QStringList &captures);
// The same replacements of the inner text, appended to `out`.
void appendStrongEmphasisHTML(QString &out, QStringView text);
void appendEmphasisHTML(QString &out, QStringView text);

using MarkdownInlineScan::imageSourceName;

// "[Image: <name>]" for a markdown image match (captures[2] is the image's address): the last path
// component of the address read as a URL, else as a file path; "image" when that is empty.
QString imagePlaceholderText(const QStringList &captures);

} // namespace HtmlEscaping
