#pragma once

#include "markdown/code_tokens.h"

#include <QColor>
#include <QHash>
#include <QString>

// How chat markdown looks in the native views: the spacing of paragraphs and headings (in ems of
// the font in effect) and the colours of code blocks. Values only; the document writer applies
// them.

struct BlockSpacing {
    double lineSpacingEm = 0; // added between the lines of a block
    double aboveEm = 0;
    double belowEm = 0;
    bool operator==(const BlockSpacing &) const = default;
};

namespace ChatMarkdownParagraphStyle {
// Line spacing 0.3 em, nothing above, 0.9 em below.
BlockSpacing spacing();
} // namespace ChatMarkdownParagraphStyle

namespace ChatMarkdownHeadingStyle {

struct Look {
    double fontScale = 1; // of the body font's size
    BlockSpacing spacing;
    bool operator==(const Look &) const = default;
};

// Headings are barely larger than body text: weight (semibold) and spacing set them apart. Levels
// above 6 are drawn as 6, below 1 as 1.
Look forLevel(int level);

} // namespace ChatMarkdownHeadingStyle

// A colour for each appearance.
struct AppearanceColor {
    QColor light;
    QColor dark;
    QColor forAppearance(bool dark) const { return dark ? this->dark : light; }
    bool operator==(const AppearanceColor &) const = default;
};

struct ChatCodeHighlighterTheme {
    AppearanceColor foreground; // code text, and the "plain" token kind
    AppearanceColor background; // the code block's fill
    QHash<QString, AppearanceColor> tokenColors; // 29 token kinds
};

// Built once on first use.
const ChatCodeHighlighterTheme &chatCodeHighlighterTheme();

// The theme's name for a kind of token of the code tokenizer ("comment", "string", "keyword",
// "function", "class-name", "number").
QString codeTokenThemeName(CodeTokens::CodeTokenKind kind);
