#include "ui/richcontent/chat_markdown_styles.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace ChatMarkdownParagraphStyle {

BlockSpacing spacing()
{
    return { 0.3, 0, 0.9 };
}

} // namespace ChatMarkdownParagraphStyle

namespace ChatMarkdownHeadingStyle {

Look forLevel(int level)
{
    static constexpr struct {
        double scale;
        double lineSpacing;
    } levels[] = { { 1.05, 0.06 }, { 1.05, 0.10 }, { 1.05, 0.10 }, { 1.01, 0.08 }, { 1.01, 0.06 }, { 1.00, 0.04 } };
    const auto &row = levels[std::clamp(level, 1, 6) - 1];
    return { row.scale, { row.lineSpacing, 0.75, 0.35 } };
}

} // namespace ChatMarkdownHeadingStyle

namespace {

QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

QColor grey(double white, double alpha)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

} // namespace

const ChatCodeHighlighterTheme &chatCodeHighlighterTheme()
{
    static const ChatCodeHighlighterTheme theme = [] {
        ChatCodeHighlighterTheme built;
        built.foreground = { grey(0, 0.88), grey(1, 0.90) };
        built.background = { grey(0, 0.055), grey(1, 0.085) };
        const AppearanceColor blue{ rgb(0.20, 0.36, 0.86), rgb(0.48, 0.66, 0.98) };
        const AppearanceColor green{ rgb(0.11, 0.57, 0.30), rgb(0.39, 0.82, 0.52) };
        const AppearanceColor orange{ rgb(0.73, 0.38, 0.11), rgb(0.93, 0.66, 0.35) };
        const AppearanceColor purple{ rgb(0.52, 0.24, 0.78), rgb(0.73, 0.51, 0.96) };
        const AppearanceColor teal{ rgb(0.00, 0.50, 0.62), rgb(0.39, 0.78, 0.88) };
        const AppearanceColor comment{ grey(0, 0.56), grey(1, 0.60) };
        // The system green and red of the dark and light appearances.
        const AppearanceColor inserted{ QColor(0x34, 0xc7, 0x59), QColor(0x30, 0xd1, 0x58) };
        const AppearanceColor deleted{ QColor(0xff, 0x3b, 0x30), QColor(0xff, 0x45, 0x3a) };
        // The names are held by each group: an initializer list inside a pair would end with the
        // pair's construction and leave the loop below reading freed memory.
        const std::pair<AppearanceColor, std::vector<const char *>> groups[] = {
            { built.foreground, { "plain" } },
            { blue,
                { "keyword", "builtin", "literal", "boolean", "attr-name", "attribute", "directive", "preprocessor" } },
            { green, { "string", "char", "regex", "url", "attr-value" } },
            { orange, { "number" } },
            { purple, { "symbol", "tag" } },
            { teal,
                { "class-name", "function", "function-name", "function-definition", "variable", "constant",
                    "property" } },
            { comment, { "comment", "block-comment", "doc-comment" } },
            { inserted, { "inserted" } },
            { deleted, { "deleted" } },
        };
        for (const auto &[color, names] : groups) {
            for (const char *name : names)
                built.tokenColors.insert(QString::fromLatin1(name), color);
        }
        return built;
    }();
    return theme;
}

QString codeTokenThemeName(CodeTokens::CodeTokenKind kind)
{
    switch (kind) {
    case CodeTokens::CodeTokenKind::Comment:
        return u"comment"_s;
    case CodeTokens::CodeTokenKind::String:
        return u"string"_s;
    case CodeTokens::CodeTokenKind::Keyword:
        return u"keyword"_s;
    case CodeTokens::CodeTokenKind::Function:
        return u"function"_s;
    case CodeTokens::CodeTokenKind::Type:
        return u"class-name"_s;
    case CodeTokens::CodeTokenKind::Number:
        return u"number"_s;
    }
    return u"plain"_s;
}
