#pragma once

#include "markdown/code_tokens.h"
#include "markdown/markdown_table_rows.h"

#include <QList>
#include <QString>

#include <optional>

// Message markdown parsed for the native views: blocks, each with its text and the styled runs of
// that text, ready for Qt's text layout. A value; copies share nothing mutable.

// How an inline code span is drawn, decided by markInlineCodeChips.
enum class InlineCodeLook : quint8 {
    Unmarked, // not looked at yet
    Chip, // a short span: drawn as a rounded chip in place of its characters
    Monospace, // a long or path-like span: ordinary text in a monospaced face
};

// One run of a block's text with one set of styles. A block's runs cover its text from start to
// end, in order, and two neighbours never share all of their styles.
struct MarkdownInlineRun {
    enum Style : quint8 { Strong = 1, Emphasis = 2, Code = 4, Link = 8, Image = 16 };

    qsizetype start = 0; // UTF-16 code units in the block's text
    qsizetype length = 0;
    quint8 styles = 0;
    QString target; // the link's target or the image's source, as written; empty otherwise
    InlineCodeLook codeLook = InlineCodeLook::Unmarked; // for Code runs

    bool has(Style style) const { return styles & style; }
    bool operator==(const MarkdownInlineRun &) const = default;
};

// Text with its runs. A line break inside a paragraph is U+2028 (a break within the block).
struct MarkdownInlineText {
    QString text;
    QList<MarkdownInlineRun> runs;
    bool operator==(const MarkdownInlineText &) const = default;
};

struct MarkdownTable {
    QList<QList<MarkdownInlineText>> rows; // the header row first when hasHeader
    bool hasHeader = false;
    QList<std::optional<MarkdownTableRows::TableAlignment>> alignments; // per column
    bool operator==(const MarkdownTable &) const = default;
};

enum class MarkdownBlockKind { Paragraph, Heading, Quote, BulletItem, NumberedItem, CodeBlock, Table, Rule };

struct MarkdownBlock {
    MarkdownBlockKind kind = MarkdownBlockKind::Paragraph;
    // A heading's level (1 to 6); a list item's place in its list, counted from 1.
    int level = 0;
    int listDepth = 0; // a list item's nesting: 0 in the outermost list
    int listNumber = 0; // the number a numbered item shows: its list's first number as written, counted on
    MarkdownInlineText content; // paragraphs, headings, quotes and list items
    QString code; // code blocks: the lines between the fences
    QString language; // code blocks: the class of the fence's info ("swift", "js-title-x")
    QList<CodeTokens::CodeToken> codeTokens; // code blocks
    MarkdownTable table; // tables
    bool operator==(const MarkdownBlock &) const = default;
};

struct ChatMarkdownDocument {
    QList<MarkdownBlock> blocks;
    bool operator==(const ChatMarkdownDocument &) const = default;
};
