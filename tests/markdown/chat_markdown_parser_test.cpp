#include "markdown/chat_markdown_parser.h"
#include "markdown/chat_markdown_parser_cache.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Run = MarkdownInlineRun;

// The runs of a text as "text:styles" pieces, styles as letters (s strong, e emphasis, c code,
// l link, i image), for readable expectations.
QStringList pieces(const MarkdownInlineText &inline_)
{
    QStringList out;
    for (const Run &run : inline_.runs) {
        QString styles;
        for (const auto &[style, letter] : { std::pair{ Run::Strong, u's' }, std::pair{ Run::Emphasis, u'e' },
                 std::pair{ Run::Code, u'c' }, std::pair{ Run::Link, u'l' }, std::pair{ Run::Image, u'i' } }) {
            if (run.has(style))
                styles += letter;
        }
        out.append(inline_.text.mid(run.start, run.length) + (styles.isEmpty() ? QString() : u':' + styles));
    }
    return out;
}

// A text unique to the test, so that the process-wide cache holds no entry for it yet.
QString fresh(const QString &text)
{
    return text + u' ' + QUuid::createUuid().toString();
}

struct InlineCase {
    const char *name;
    QString markdown;
    QStringList runs;
};

class ChatMarkdownInline : public testing::TestWithParam<InlineCase>
{
};

} // namespace

TEST_P(ChatMarkdownInline, GivesTheStyledRuns)
{
    EXPECT_EQ(pieces(ChatMarkdownParser::parseInline(GetParam().markdown)), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(Markdown, ChatMarkdownInline,
    testing::Values(InlineCase{ "Plain", u"just text"_s, { u"just text"_s } },
        InlineCase{ "StrongAndEmphasis", u"a **b** *c* __d__ _e_"_s,
            { u"a "_s, u"b:s"_s, u" "_s, u"c:e"_s, u" "_s, u"d:s"_s, u" "_s, u"e:e"_s } },
        InlineCase{
            "UnderscoresInsideAWordStay", u"snake_case_name and _x_"_s, { u"snake_case_name and "_s, u"x:e"_s } },
        InlineCase{ "CodeHidesMarks", u"run `a*b*c` now"_s, { u"run "_s, u"a*b*c:c"_s, u" now"_s } },
        InlineCase{ "StrongCode", u"**`x`**"_s, { u"x:sc"_s } },
        InlineCase{ "LinkTextKeepsEmphasis", u"see [the *docs*](https://x.dev/a_b) ok"_s,
            { u"see "_s, u"the :l"_s, u"docs:el"_s, u" ok"_s } },
        InlineCase{ "ImageLabelIsAlt", u"![chart](/tmp/c.png)"_s, { u"chart:i"_s } },
        InlineCase{ "ImageWithoutAltTakesFileName", u"![](/tmp/c.png \"t\")"_s, { u"c.png:i"_s } },
        InlineCase{ "LineFeedBreaksTheLine", u"one\ntwo"_s, { u"one\u2028two"_s } },
        InlineCase{ "EveryLineFeedOfALongTextBreaks", u"the first line runs long\nsecond\nand **the third**"_s,
            { u"the first line runs long\u2028second\u2028and "_s, u"the third:s"_s } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ChatMarkdownInline, LinksAndImagesKeepTheirTargets)
{
    const MarkdownInlineText text = ChatMarkdownParser::parseInline(u"[a](https://x.dev) ![b](~/p.png)"_s);
    ASSERT_EQ(text.runs.size(), 3);
    EXPECT_EQ(text.runs[0].target, u"https://x.dev"_s);
    EXPECT_TRUE(text.runs[1].target.isEmpty());
    EXPECT_EQ(text.runs[2].target, u"~/p.png"_s);
}

TEST(ChatMarkdownInline, HostileMarksStayLinear)
{
    for (const QString &unit : { u"**a"_s, u"_a_b"_s, u"[a]("_s, u"![a"_s, u"`"_s }) {
        MarkdownInlineScan::Work small;
        MarkdownInlineScan::Work large;
        ChatMarkdownParser::parseInline(unit.repeated(1000), &small);
        ChatMarkdownParser::parseInline(unit.repeated(8000), &large);
        EXPECT_LT(large.examined, small.examined * 12) << unit.toStdString();
    }
}

TEST(ChatMarkdownBlocks, ParsesEveryKindOfBlock)
{
    const ChatMarkdownDocument document = ChatMarkdownParser::parse(u"# Title\n"
                                                                    "Some *text*\ncontinued\n\n"
                                                                    "- one\n- two\n1. first\n2. second\n"
                                                                    "> quoted\n"
                                                                    "---\n"
                                                                    "```swift\nlet x = 1\n```\n"
                                                                    "| a | b |\n|:---|---:|\n| 1 | 2 |\n"_s);
    using enum MarkdownBlockKind;
    QList<MarkdownBlockKind> kinds;
    for (const MarkdownBlock &block : document.blocks)
        kinds.append(block.kind);
    ASSERT_EQ(kinds,
        (QList<MarkdownBlockKind>{
            Heading, Paragraph, BulletItem, BulletItem, NumberedItem, NumberedItem, Quote, Rule, CodeBlock, Table }));
    EXPECT_EQ(document.blocks[0].level, 1);
    EXPECT_EQ(pieces(document.blocks[1].content), (QStringList{ u"Some "_s, u"text:e"_s, u"\u2028continued"_s }));
    EXPECT_EQ(document.blocks[5].level, 2);
    const MarkdownBlock &code = document.blocks[8];
    EXPECT_EQ(code.code, u"let x = 1"_s);
    EXPECT_EQ(code.language, u"swift"_s);
    ASSERT_FALSE(code.codeTokens.isEmpty());
    EXPECT_EQ(code.codeTokens.first().kind, CodeTokens::CodeTokenKind::Keyword);
    const MarkdownTable &table = document.blocks[9].table;
    EXPECT_TRUE(table.hasHeader);
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.rows[1][1].text, u"2"_s);
    EXPECT_EQ(table.alignments,
        (QList<std::optional<MarkdownTableRows::TableAlignment>>{
            MarkdownTableRows::TableAlignment::Left, MarkdownTableRows::TableAlignment::Right }));
}

// The texts of the page's "as written" cases (markdown_blocks_test): the native views nest and
// number the same items, read the same tables and keep the same link targets.
TEST(ChatMarkdownBlocks, MarkdownAsWrittenReadsAsOnThePage)
{
    using enum MarkdownBlockKind;
    struct Item {
        MarkdownBlockKind kind;
        int depth;
        int number; // shown by a numbered item
        QString text;
        bool operator==(const Item &) const = default;
    };
    const auto items = [](const QString &markdown) {
        QList<Item> found;
        for (const MarkdownBlock &block : ChatMarkdownParser::parse(markdown).blocks) {
            if (block.kind == BulletItem || block.kind == NumberedItem)
                found.append({ block.kind, block.listDepth, block.listNumber, block.content.text });
            else
                found.append({ block.kind, 0, 0, QString() });
        }
        return found;
    };
    EXPECT_EQ(items(u"1. First\n   - a\n   - b\n2. Second\n  - c\n3. Third"_s),
        (QList<Item>{ { NumberedItem, 0, 1, u"First"_s }, { BulletItem, 1, 0, u"a"_s }, { BulletItem, 1, 0, u"b"_s },
            { NumberedItem, 0, 2, u"Second"_s }, { BulletItem, 1, 0, u"c"_s }, { NumberedItem, 0, 3, u"Third"_s } }));
    EXPECT_EQ(items(u"1. a\n```\nx\n```\n2. b\n3. c"_s),
        (QList<Item>{ { NumberedItem, 0, 1, u"a"_s }, { CodeBlock, 0, 0, {} }, { NumberedItem, 0, 2, u"b"_s },
            { NumberedItem, 0, 3, u"c"_s } }));
    EXPECT_EQ(items(u"- a\n  5. e"_s), (QList<Item>{ { BulletItem, 0, 0, u"a"_s }, { NumberedItem, 1, 5, u"e"_s } }));
    EXPECT_EQ(items(u"    - x"_s), (QList<Item>{ { Paragraph, 0, 0, {} } }));

    const ChatMarkdownDocument table = ChatMarkdownParser::parse(u"| Step | Cost |\n|:--|--:|\n| a | 1 |"_s);
    ASSERT_EQ(table.blocks.size(), 1);
    EXPECT_EQ(table.blocks[0].kind, Table);
    EXPECT_TRUE(table.blocks[0].table.hasHeader);
    EXPECT_EQ(table.blocks[0].table.rows.size(), 2);

    const MarkdownInlineText link
        = ChatMarkdownParser::parseInline(u"See [Foo](https://en.wikipedia.org/wiki/Foo_(bar)) now."_s);
    EXPECT_EQ(pieces(link), (QStringList{ u"See "_s, u"Foo:l"_s, u" now."_s }));
    ASSERT_EQ(link.runs.size(), 3);
    EXPECT_EQ(link.runs[1].target, u"https://en.wikipedia.org/wiki/Foo_(bar)"_s);
}

// A document's blocks go through one inline parse in turn: a block whose text leaves a style open
// (here through text that reads as a token of the passes) hands nothing on to the next.
TEST(ChatMarkdownBlocks, NoStyleCarriesIntoTheNextBlock)
{
    const ChatMarkdownDocument document = ChatMarkdownParser::parse(u"**x** CVTOKENPLACEHOLDER0END\n\n"
                                                                    "[a](u) CVTOKENPLACEHOLDER0END\n\n"
                                                                    "- after *e* `c`\n"
                                                                    "- plain"_s);
    ASSERT_EQ(document.blocks.size(), 4);
    EXPECT_EQ(pieces(document.blocks[0].content), (QStringList{ u"x:s"_s, u" "_s }));
    EXPECT_EQ(pieces(document.blocks[1].content), (QStringList{ u"a:l"_s, u" "_s }));
    EXPECT_EQ(pieces(document.blocks[2].content), (QStringList{ u"after "_s, u"e:e"_s, u" "_s, u"c:c"_s }));
    EXPECT_EQ(pieces(document.blocks[3].content), (QStringList{ u"plain"_s }));
    EXPECT_TRUE(document.blocks[3].content.runs[0].target.isEmpty());
}

TEST(ChatMarkdownBlocks, UnclosedFenceRunsToTheEndAndBlankTextHasNoBlocks)
{
    const ChatMarkdownDocument document = ChatMarkdownParser::parse(u"```\nstill *code*"_s);
    ASSERT_EQ(document.blocks.size(), 1);
    EXPECT_EQ(document.blocks[0].code, u"still *code*"_s);
    EXPECT_TRUE(ChatMarkdownParser::parse(u"  \n\n"_s).blocks.isEmpty());
}

TEST(InlineCodeChips, ShortSpansBecomeChipsLongAndPathLikeOnesMonospace)
{
    const struct {
        QString code;
        InlineCodeLook look;
    } cases[] = {
        { u"ls"_s, InlineCodeLook::Chip },
        { QString(31, u'x'), InlineCodeLook::Chip },
        { QString(32, u'x'), InlineCodeLook::Monospace },
        // 31 characters as a person sees them, 62 code units.
        { u"\U0001F600"_s.repeated(31), InlineCodeLook::Chip },
        { u"\U0001F600"_s.repeated(32), InlineCodeLook::Monospace },
        { u"a/b"_s, InlineCodeLook::Monospace },
        { u"C:\\x"_s, InlineCodeLook::Monospace },
        // A slash or backslash far into a short span still marks a path.
        { u"parse_token_stream/x"_s, InlineCodeLook::Monospace },
        { u"parse_token_stream\\x"_s, InlineCodeLook::Monospace },
    };
    for (const auto &c : cases) {
        ChatMarkdownDocument document = ChatMarkdownParser::parse(u"`"_s + c.code + u"` and\n```\n`x`\n```"_s);
        ChatMarkdownParser::markInlineCodeChips(document);
        ASSERT_EQ(document.blocks.size(), 2);
        EXPECT_EQ(document.blocks[0].content.runs[0].codeLook, c.look) << c.code.toStdString();
        // A fenced block's backticks are code text, never a span.
        EXPECT_EQ(document.blocks[1].code, u"`x`"_s);
    }
}

TEST(MarkdownImagePlaceholders, LabelsPreferTheFileName)
{
    const struct {
        QString text;
        QString replaced;
    } cases[] = {
        { u"![screenshot](/tmp/shot-1.png)"_s, u"[Image: shot-1.png]"_s },
        { u"![](https://x.dev/a/diagram.svg)"_s, u"[Image: diagram.svg]"_s },
        { u"![chart](https://x.dev/)"_s, u"[Image: chart]"_s },
        { u"![](https://x.dev/)"_s, u"[Image: image]"_s },
        { u"![a](/tmp/b.png \"title\")"_s, u"[Image: b.png]"_s },
        { u"![a]()"_s, u"![a]()"_s },
        { u"no images [here](x)"_s, u"no images [here](x)"_s },
        { u"x ![a](/p/1.png) between  ![b](/p/2.png)!"_s, u"x [Image: 1.png] between  [Image: 2.png]!"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChatMarkdownParser::replaceMarkdownImages(c.text), c.replaced) << c.text.toStdString();
}

// A preview reads the words: every block on a line of its own, without the marks that made it.
TEST(ChatMarkdownPlainText, LeavesTheMarksOut)
{
    const QString markdown
        = u"# Review\n\n## Steps\n\n- it **splits**\n2. _then_ `climbs`\n\n> quoted [link](https://x.org)\n\n"
          "---\n\n![chart](a.png)\n\n| a | b |\n|:-:|--|\n| 1 | 2 |\n\n```python\nyield climb(tok)\n```"_s;
    EXPECT_EQ(ChatMarkdownParser::plainText(markdown),
        u"Review\nSteps\nit splits\nthen climbs\nquoted link\nchart\na  b\n1  2\nyield climb(tok)"_s);
    EXPECT_EQ(ChatMarkdownParser::plainText(u"plain words"_s), u"plain words"_s);
    EXPECT_EQ(ChatMarkdownParser::plainText(u"  \n"_s), QString());
}

TEST(ChatMarkdownParserCache, ParsesATextOnceAndKeepsItMarked)
{
    const QString text = fresh(u"use `ls` here"_s);
    EXPECT_FALSE(ChatMarkdownParserCache::hasCachedMarkdown(text));
    const qsizetype before = ChatMarkdownParserCache::parseCount();
    const auto first = ChatMarkdownParserCache::parseChatMarkdownCached(text);
    const auto second = ChatMarkdownParserCache::parseChatMarkdownCached(text);
    EXPECT_EQ(ChatMarkdownParserCache::parseCount(), before + 1);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(ChatMarkdownParserCache::hasCachedMarkdown(text));
    EXPECT_EQ(first->blocks[0].content.runs[1].codeLook, InlineCodeLook::Chip);
}

TEST(ChatMarkdownParserCache, EmptyTextCountsAsCachedAndWarmingItDoesNothing)
{
    const qsizetype before = ChatMarkdownParserCache::parseCount();
    EXPECT_TRUE(ChatMarkdownParserCache::hasCachedMarkdown(QString()));
    ChatMarkdownParserCache::warmMarkdown(QString());
    EXPECT_EQ(ChatMarkdownParserCache::parseCount(), before);
    const QString text = fresh(u"# warm"_s);
    ChatMarkdownParserCache::warmMarkdown(text);
    ChatMarkdownParserCache::warmMarkdown(text);
    EXPECT_EQ(ChatMarkdownParserCache::parseCount(), before + 1);
}

TEST(ChatMarkdownParserCache, KeepsAtMostItsEntryLimit)
{
    for (int i = 0; i < ChatMarkdownParserCache::entryLimit + 20; ++i)
        ChatMarkdownParserCache::warmMarkdown(fresh(u"entry"_s));
    EXPECT_LE(ChatMarkdownParserCache::cachedCount(), ChatMarkdownParserCache::entryLimit);
}
