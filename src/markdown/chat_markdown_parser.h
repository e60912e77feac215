#pragma once

#include "markdown/chat_markdown_document.h"
#include "markdown/markdown_inline_scan.h"

#include <QString>
#include <QStringView>

// Message markdown parsed into blocks and styled runs for the native views. The dialect is the
// transcript page's (the scanners of MarkdownInlineScan and the line patterns of MarkdownBlocks):
// headings, rules, quotes, lists, fenced code, pipe tables and paragraphs; code spans, images,
// links, strong and emphasised text, with no emphasis from underscores inside a word. Pure;
// any thread; time linear in the text's length.
namespace ChatMarkdownParser {

// The blocks of the text; none for blank text. Code spans are left unmarked (see
// markInlineCodeChips).
ChatMarkdownDocument parse(QStringView text);

// The inline level of one block's text.
MarkdownInlineText parseInline(QStringView text, MarkdownInlineScan::Work *work = nullptr);

// The longest inline code span, in characters as a person sees them, that is drawn as a chip.
inline constexpr qsizetype longestChipCharacters = 31;

// Decides how each inline code span of the document is drawn: a span of at most 31 characters
// (grapheme clusters) that holds neither "/" nor "\" becomes a chip; a longer or path-like one
// keeps its characters in a monospaced face. Code blocks are not looked at.
void markInlineCodeChips(ChatMarkdownDocument &document);

// The text with every markdown image "![alt](target)" replaced by "[Image: label]": the label is
// the target's file name (the target's first word, so a title after it is dropped), else the alt
// text, else "image". An image with an empty target is left as written. Pure; the text itself when
// it holds no "![".
QString replaceMarkdownImages(const QString &text);

// What the text reads as without its markdown marks, for a one-look preview: the blocks' texts one
// per line (a heading's words without its "#", a list item's without its marker, a quote's without
// its ">", a code block's lines without the fences, a table's rows with their cells apart), the
// inline runs as their words (a link's text, an image's alt text, no "*", "_" or "`"); rules left
// out.
QString plainText(QStringView text);

} // namespace ChatMarkdownParser
