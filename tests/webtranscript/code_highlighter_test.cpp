#include "qt_test_printers.h"
#include "ui/webtranscript/html/code_highlighter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using CodeHighlighter::WebCodeSegment;
using CodeHighlighter::WebCodeSegmentKind;

namespace {

// Spans written short: {k}keyword{/}, {f}, {t}, {n}, {s}, {c}.
QString spans(QString text)
{
    const std::pair<const char *, const char *> classes[] = { { "{k}", "keyword" }, { "{f}", "function" },
        { "{t}", "type" }, { "{n}", "number" }, { "{s}", "string" }, { "{c}", "comment" } };
    for (const auto &[mark, name] : classes)
        text.replace(QLatin1StringView(mark), "<span class=\"code-token-"_L1 + QLatin1StringView(name) + "\">"_L1);
    return text.replace("{/}"_L1, "</span>"_L1);
}

struct HighlightCase {
    const char *name;
    QString language;
    QString code;
    QString html;
};

class Highlighting : public testing::TestWithParam<HighlightCase>
{
};

} // namespace

TEST_P(Highlighting, WrapsTokensInSpans)
{
    EXPECT_EQ(CodeHighlighter::highlightedCodeHTML(GetParam().code, GetParam().language), spans(GetParam().html));
}

INSTANTIATE_TEST_SUITE_P(CodeHighlighter, Highlighting,
    testing::Values(HighlightCase{ "Empty", u"swift"_s, QString(), QString() },
        HighlightCase{ "WhitespaceOnly", u"swift"_s, u" \n\t "_s, u" \n\t "_s },
        HighlightCase{ "SwiftCall", u"swift"_s, u"let x = foo(1)"_s, u"{k}let{/} x = {f}foo{/}({n}1{/})"_s },
        HighlightCase{ "PythonKeywordsAndHashComments", u"python"_s, u"x = None # note\nTrue // 2"_s,
            u"x = {k}None{/} {c}# note\n{/}{k}True{/} // {n}2{/}"_s },
        HighlightCase{ "JsonHasNoComments", u"json"_s, u"// x: true, false, null"_s,
            u"// x: {k}true{/}, {k}false{/}, {k}null{/}"_s },
        HighlightCase{ "KeywordsIgnoreCase", u"go"_s, u"If iF"_s, u"{k}If{/} {k}iF{/}"_s },
        HighlightCase{
            "TypesAndFunctions", u"ts"_s, u"Foo.bar foo (\n) Bar()"_s, u"{t}Foo{/}.bar {f}foo{/} (\n) {f}Bar{/}()"_s },
        HighlightCase{ "Numbers", u"rust"_s, u"0x1F 0b101 0XFF 0B1 0x 1e5 1.5e-3 1_000"_s,
            u"{n}0x1F{/} {n}0b101{/} 0XFF 0B1 0x {n}1e5{/} {n}1.5e-3{/} {n}1_000{/}"_s },
        HighlightCase{ "NumberEdges", u"c"_s, u"1. 1e 1e+ x1 1x"_s, u"{n}1{/}. {n}1{/}e {n}1{/}e+ x1 {n}1{/}x"_s },
        HighlightCase{
            "SlashCommentsAndBlocks", u""_s, u"a /* b\n*/ c // d\ne"_s, u"a {c}/* b\n*/{/} c {c}// d\n{/}e"_s },
        HighlightCase{ "UnclosedBlockComment", u"js"_s, u"x /* open"_s, u"x {c}/* open{/}"_s },
        HighlightCase{ "UnclosedString", u"sh"_s, u"echo \"a\nb"_s, u"echo {s}&quot;a\nb{/}"_s },
        HighlightCase{ "ApostropheStartsAString", u"txt"_s, u"can't stop"_s, u"can{s}&#39;t stop{/}"_s },
        HighlightCase{ "EscapedQuoteStaysInside", u"js"_s, u"\"a\\\"b\" c"_s, u"{s}&quot;a\\&quot;b&quot;{/} c"_s },
        HighlightCase{ "NeighbouringStringsMerge", u"py"_s, u"'a''b'`c`"_s, u"{s}&#39;a&#39;&#39;b&#39;`c`{/}"_s },
        HighlightCase{ "EverythingEscaped", u"c"_s, u"a<b && c>d"_s, u"a&lt;b &amp;&amp; c&gt;d"_s },
        HighlightCase{ "YamlHashComment", u"yaml"_s, u"key: 1 # c"_s, u"key: {n}1{/} {c}# c{/}"_s },
        HighlightCase{ "FunctionLookaheadStaysInSegment", u"c"_s, u"foo/*x*/(y)"_s, u"foo{c}/*x*/{/}(y)"_s },
        HighlightCase{ "LettersOfEveryScript", u"js"_s, u"café() Ωmega _x9"_s, u"{f}café{/}() Ωmega _x9"_s },
        HighlightCase{ "QuoteWithAMarkIsNoQuote", u"js"_s, u"x\"\u0301y\""_s, u"x&quot;\u0301y{s}&quot;{/}"_s },
        HighlightCase{ "CrLfEndsALineComment", u"bash"_s, u"# a\r\nfi"_s, u"{c}# a\r\n{/}{k}fi{/}"_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CodeHighlighter, SegmentsByCommentStyle)
{
    using enum WebCodeSegmentKind;
    EXPECT_EQ(CodeHighlighter::codeSegments(u"a # b\n'c'"_s, u"ruby"_s),
        (QList<WebCodeSegment>{ { Plain, u"a "_s }, { Comment, u"# b\n"_s }, { String, u"'c'"_s } }));
    EXPECT_EQ(CodeHighlighter::codeSegments(u"a # b /* c */"_s, u"swift"_s),
        (QList<WebCodeSegment>{ { Plain, u"a # b "_s }, { Comment, u"/* c */"_s } }));
    EXPECT_EQ(CodeHighlighter::codeSegments(u"// a\n// b\n"_s, u"go"_s),
        (QList<WebCodeSegment>{ { Comment, u"// a\n// b\n"_s } }));
    EXPECT_EQ(CodeHighlighter::codeSegments(u"\"a\\"_s, u"go"_s), (QList<WebCodeSegment>{ { String, u"\"a\\"_s } }));
    EXPECT_TRUE(CodeHighlighter::codeSegments(QString(), u"go"_s).isEmpty());
}

TEST(CodeHighlighter, KeywordListsByLanguage)
{
    const struct {
        QString language;
        QString keyword;
        QString notKeyword;
    } cases[] = {
        { u"Swift"_s, u"guard"_s, u"function"_s },
        { u"tsx"_s, u"typeof"_s, u"func"_s },
        { u"py"_s, u"elif"_s, u"null"_s },
        { u"zsh"_s, u"esac"_s, u"true"_s },
        { u"go"_s, u"fallthrough"_s, u"true"_s },
        { u"rs"_s, u"impl"_s, u"null"_s },
        { u"kotlin"_s, u"protected"_s, u"def"_s },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CodeHighlighter::highlightedCodeHTML(c.keyword, c.language), spans(u"{k}"_s + c.keyword + u"{/}"_s))
            << c.language.toStdString();
        EXPECT_EQ(CodeHighlighter::highlightedCodeHTML(c.notKeyword, c.language), c.notKeyword)
            << c.language.toStdString();
    }
}
