#include "markdown/markdown_blocks.h"
#include "qt_test_printers.h"
#include "random_text.h"
#include "ui/webtranscript/html/markdown_html.h"
#include "ui/webtranscript/html/visualisation_blocks.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct BlockCase {
    const char *name;
    QString markdown;
    QString html;
};

class MarkdownBlocksConversion : public testing::TestWithParam<BlockCase>
{
};

} // namespace

TEST_P(MarkdownBlocksConversion, GivesTheBlocks)
{
    EXPECT_EQ(MarkdownHtml::markdownToHTML(GetParam().markdown, true), GetParam().html);
}

INSTANTIATE_TEST_SUITE_P(Markdown, MarkdownBlocksConversion,
    testing::Values(BlockCase{ "Empty", QString(), QString() }, BlockCase{ "Blank", u"\n   \n\t\n"_s, QString() },
        BlockCase{ "Heading", u"# Title"_s, u"<h1>Title</h1>"_s },
        BlockCase{ "IndentedHeading", u"   ### Deep   "_s, u"<h3>Deep</h3>"_s },
        BlockCase{ "TrailingMarksStay", u"## A ##"_s, u"<h2>A ##</h2>"_s },
        BlockCase{
            "HeadingInlineText", u"#### `code` and **b**"_s, u"<h4><code>code</code> and <strong>b</strong></h4>"_s },
        BlockCase{ "NotHeadings", u"    # x\n#tag\n####### seven"_s, u"<p>    # x<br>#tag<br>####### seven</p>"_s },
        BlockCase{ "NoSetextHeading", u"Title\n---"_s, u"<p>Title</p>\n<hr>"_s },
        BlockCase{ "Rules", u"***\n - - -\n___   "_s, u"<hr>\n<ul><li>- -</li></ul>\n<hr>"_s },
        BlockCase{ "QuoteLinesStaySeparate", u"> a\n>b\n>"_s,
            u"<blockquote>a</blockquote>\n<blockquote>b</blockquote>\n<blockquote></blockquote>"_s },
        BlockCase{ "List", u"- a\n- b"_s, u"<ul><li>a</li><li>b</li></ul>"_s },
        BlockCase{ "BlankLineSplitsLists", u"- a\n\n- b"_s, u"<ul><li>a</li></ul>\n<ul><li>b</li></ul>"_s },
        BlockCase{ "KindChangeSplitsLists", u"- a\n1. b"_s, u"<ul><li>a</li></ul>\n<ol><li>b</li></ol>"_s },
        BlockCase{
            "IndentedItemNests", u"* a\n  - sub\n+ c"_s, u"<ul><li>a<ul><li>sub</li></ul></li><li>c</li></ul>"_s },
        BlockCase{ "TextEndsTheList", u"- a\ntext"_s, u"<ul><li>a</li></ul>\n<p>text</p>"_s },
        BlockCase{ "OrderedListCountsFromItsFirstNumber", u"1. x\n42. y\n1) z"_s,
            u"<ol><li>x</li><li>y</li></ol>\n<p>1) z</p>"_s },
        BlockCase{ "ParagraphLinesJoinWithBreaks", u"a\nb *c\nd*"_s, u"<p>a<br>b <em>c<br>d</em></p>"_s },
        BlockCase{ "HeadingEndsParagraph", u"a\n# H\nb"_s, u"<p>a</p>\n<h1>H</h1>\n<p>b</p>"_s },
        BlockCase{ "FenceWithLanguage", u"```python\nx = 1\n```"_s,
            u"<pre><code class=\"language-python\">x = <span class=\"code-token-number\">1</span></code></pre>"_s },
        BlockCase{ "FenceKeepsIndentationAndBlankLines", u"```\n  a\n\n\tb <c>\n```"_s,
            u"<pre><code>  a\n\n\tb &lt;c&gt;</code></pre>"_s },
        BlockCase{ "FenceLineWithInfoCloses", u"```\nx\n```js\n# y"_s, u"<pre><code>x</code></pre>\n<h1>y</h1>"_s },
        BlockCase{ "IndentedFenceAndNoMarkdownInside", u"text\n  ``` C++ \n**a**\n```"_s,
            u"<p>text</p>\n<pre><code class=\"language-c\">**a**</code></pre>"_s },
        BlockCase{ "UnclosedFence", u"```go\nfunc"_s,
            u"<pre><code class=\"language-go\"><span class=\"code-token-keyword\">func</span></code></pre>"_s },
        BlockCase{ "EmptyUnclosedFence", u"```"_s, u"<pre><code></code></pre>"_s },
        BlockCase{ "TableThenList", u"| a | b |\n|---|---|\n| 1 | x |\n- item"_s,
            u"<div class=\"cv-table-wrap\"><table><thead><tr><th "
            u"class=\"num\">a</th><th>b</th></tr></thead><tbody><tr><td "
            "class=\"num\">1</td><td>x</td></tr></tbody></table></div>\n<ul><li>item</li></ul>"_s },
        BlockCase{ "ListThenTable", u"- item\n| a | b |\n|---|---|"_s,
            u"<ul><li>item</li></ul>\n<div class=\"cv-table-wrap\"><table><thead><tr><th>a</th><th>b</th></tr></thead>"
            "<tbody></tbody></table></div>"_s },
        BlockCase{ "ParagraphThenTableThenHeading", u"intro\n| a | b |\n| --- | --- |\n# H"_s,
            u"<p>intro</p>\n<div class=\"cv-table-wrap\"><table><thead><tr><th>a</th><th>b</th></tr></thead><tbody>"
            "</tbody></table></div>\n<h1>H</h1>"_s }),
    [](const auto &info) { return std::string(info.param.name); });

// Markdown as people and agents write it, beyond the line-based dialect: an ordered list broken by
// sub-bullets or a code block, short alignment cells, a link into a page whose name has brackets.
// The native views read the same texts (chat_markdown_parser_test).
INSTANTIATE_TEST_SUITE_P(AsWritten, MarkdownBlocksConversion,
    testing::Values(
        BlockCase{ "SubBulletsNestInTheNumberedItem", u"1. First\n   - a\n   - b\n2. Second\n  - c\n3. Third"_s,
            u"<ol><li>First<ul><li>a</li><li>b</li></ul></li><li>Second<ul><li>c</li></ul></li><li>Third</li></ol>"_s },
        BlockCase{ "FourSpacesNestUnderABullet", u"- a\n    - deep\n- b"_s,
            u"<ul><li>a<ul><li>deep</li></ul></li><li>b</li></ul>"_s },
        BlockCase{ "NestingGoesBackOut", u"- a\n  - b\n    - c\n- d"_s,
            u"<ul><li>a<ul><li>b<ul><li>c</li></ul></li></ul></li><li>d</li></ul>"_s },
        BlockCase{ "NestedListChangesKind", u"- a\n  1. x\n  - y"_s,
            u"<ul><li>a<ol><li>x</li></ol><ul><li>y</li></ul></li></ul>"_s },
        BlockCase{ "NumberingGoesOnAfterACodeBlock", u"1. a\n```\nx\n```\n2. b\n3. c"_s,
            u"<ol><li>a</li></ol>\n<pre><code>x</code></pre>\n<ol start=\"2\"><li>b</li><li>c</li></ol>"_s },
        BlockCase{ "NumberingGoesOnAfterAParagraph", u"3. c\ntext\n4. d"_s,
            u"<ol start=\"3\"><li>c</li></ol>\n<p>text</p>\n<ol start=\"4\"><li>d</li></ol>"_s },
        BlockCase{
            "NestedNumbersKeepTheirStart", u"- a\n  5. e"_s, u"<ul><li>a<ol start=\"5\"><li>e</li></ol></li></ul>"_s },
        BlockCase{ "DeepIndentOutsideAListIsText", u"    - x"_s, u"<p>    - x</p>"_s },
        BlockCase{ "ShortAlignmentCells", u"| Step | Cost |\n|:--|--:|\n| a | 1 |"_s,
            u"<div class=\"cv-table-wrap\"><table><thead><tr><th class=\"align-left\">Step</th><th class=\"num "
            u"align-right\">Cost</th></tr></thead><tbody><tr><td class=\"align-left\">a</td><td class=\"num "
            u"align-right\">1</td></tr></tbody></table></div>"_s },
        BlockCase{ "OneDashCells", u"a | b\n-|:-:\nc | d"_s,
            u"<div class=\"cv-table-wrap\"><table><thead><tr><th>a</th><th class=\"align-center\">b</th></tr></thead>"
            u"<tbody><tr><td>c</td><td class=\"align-center\">d</td></tr></tbody></table></div>"_s },
        BlockCase{ "LinkTargetWithBrackets", u"See [Foo](https://en.wikipedia.org/wiki/Foo_(bar)) now."_s,
            u"<p>See <a href=\"https://en.wikipedia.org/wiki/Foo_(bar)\">Foo</a> now.</p>"_s },
        BlockCase{ "LinkInBracketsStopsAtItsOwnEnd", u"(see [x](https://e.com/a))"_s,
            u"<p>(see <a href=\"https://e.com/a\">x</a>)</p>"_s },
        BlockCase{ "NestedBracketsInATarget", u"[x](https://e.com/a_(b_(c))_d)"_s,
            u"<p><a href=\"https://e.com/a_(b_(c))_d\">x</a></p>"_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MarkdownBlocks, VisualisationFencesBecomeNumberedFigures)
{
    const QString source = u"<b>chart</b>"_s;
    const QString text = u"```viz\n"_s + source + u"\n```\n```js\nx\n```\n```Visualisation title\n"_s + source
        + u"\n```\n```cv-viz\npartial"_s;
    const QStringList blocks = MarkdownHtml::markdownToHTML(text, true).split(u'\n');
    ASSERT_EQ(blocks.size(), 4);
    EXPECT_EQ(blocks[0], VisualisationBlocks::visualizationFigureHTML(source, 0, true));
    EXPECT_TRUE(blocks[1].startsWith(u"<pre><code class=\"language-js\">"));
    EXPECT_EQ(blocks[2], VisualisationBlocks::visualizationFigureHTML(source, 1, true));
    EXPECT_EQ(blocks[3], VisualisationBlocks::visualizationFigureHTML(u"partial"_s, 2, false));
    EXPECT_TRUE(blocks[3].contains(u"data-cv-viz-key=\"2-open\""));
}

TEST(MarkdownBlocks, CodeLanguageClass)
{
    const struct {
        QString info;
        QString language;
    } cases[] = {
        { u"JavaScript"_s, u"javascript"_s },
        { u"c++"_s, u"c"_s },
        { u"js title=x"_s, u"js-title-x"_s },
        { QString(), QString() },
        { u"--_objective--c__"_s, u"objective-c"_s },
        { u"Ünï code"_s, u"ünï-code"_s },
        { u"\"><script>"_s, u"script"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MarkdownBlocks::codeLanguageClass(c.info), c.language) << c.info.toStdString();
}

// The block recognisers give what the dialect's patterns give, on lines over the characters the
// patterns look at.
TEST(MarkdownBlocks, LineRecognisersGiveWhatThePatternsGive)
{
    static const QRegularExpression heading(u"^\\s{0,3}(#{1,6})\\s+(.+?)\\s*$"_s);
    static const QRegularExpression rule(u"^\\s*([-*_])\\1{2,}\\s*$"_s);
    static const QRegularExpression quote(u"^\\s{0,3}>\\s?(.*)$"_s);
    static const QRegularExpression unordered(u"^\\s{0,3}[-*+]\\s+(.+)$"_s);
    static const QRegularExpression ordered(u"^\\s{0,3}\\d+\\.\\s+(.+)$"_s);
    const auto group = [](const QRegularExpression &pattern, const QString &line, int index) {
        const QRegularExpressionMatch match = pattern.match(line);
        return match.hasMatch() ? std::optional(match.captured(index)) : std::nullopt;
    };
    const auto text
        = [](std::optional<QStringView> view) { return view ? std::optional(view->toString()) : std::nullopt; };
    const QString alphabet = u" \t#>-*+_1.ax\u00a0"_s;
    QRandomGenerator random(7);
    for (int round = 0; round < 40000; ++round) {
        const QString line = randomText(random, alphabet, 0, 14);
        const auto recognised = MarkdownBlocks::heading(line);
        ASSERT_EQ(recognised ? std::optional(recognised->text.toString()) : std::nullopt, group(heading, line, 2))
            << '"' << line.toStdString() << '"';
        if (recognised) {
            ASSERT_EQ(recognised->level, group(heading, line, 1)->size());
        }
        ASSERT_EQ(MarkdownBlocks::isRule(line), rule.match(line).hasMatch()) << '"' << line.toStdString() << '"';
        ASSERT_EQ(text(MarkdownBlocks::quoteText(line)), group(quote, line, 1)) << '"' << line.toStdString() << '"';
        ASSERT_EQ(text(MarkdownBlocks::unorderedItemText(line)), group(unordered, line, 1))
            << '"' << line.toStdString() << '"';
        ASSERT_EQ(text(MarkdownBlocks::orderedItemText(line)), group(ordered, line, 1))
            << '"' << line.toStdString() << '"';
    }
}
