#include "model/message_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace MessageText;

namespace {

// A text of exactly `count` non-white scalars: words of five letters separated by blanks.
QString wordsOf(qsizetype count, QChar letter = u'a')
{
    QString text;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0 && i % 5 == 0)
            text += u' ';
        text += letter;
    }
    return text;
}

// The text with its non-white character number `index` (0-based; negative counts from the end)
// replaced.
QString replacingNonWhite(QString text, qsizetype index, QChar replacement)
{
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isSpace())
            positions.append(i);
    }
    text[positions[index < 0 ? positions.size() + index : index]] = replacement;
    return text;
}

} // namespace

TEST(StripWritingDirective, Cases)
{
    const std::pair<QString, QString> cases[] = {
        { u"  :::writing{tone=\"calm\" length=2}\nFirst paragraph.\n\nSecond paragraph.\n:::\nTrailer"_s,
            u"First paragraph.\n\nSecond paragraph."_s },
        { u":::writing{}\nFirst.\r\n\r\nSecond.\r\n"_s, u"First.\n\nSecond."_s },
        { u":::writing{x} rest of line\nmore\n:::"_s, u"rest of line\nmore"_s },
        { u"Intro\n:::writing{x}\nBody\n:::\n\n"_s, u"Intro\nBody"_s },
        { u"Intro\n:::\n:::writing{x}\nBody\n"_s, u"Intro\n:::\nBody"_s },
        { u"Intro\n:::writing{x} trailing\nBody\n:::"_s, u"Intro\n:::writing{x} trailing\nBody\n:::"_s },
        { u"Plain\r\n:::\r\n"_s, u"Plain\n:::"_s },
        { u"  plain text  "_s, u"plain text"_s },
    };
    for (const auto &[text, stripped] : cases)
        EXPECT_EQ(stripWritingDirective(text), stripped) << qPrintable(text);
}

TEST(LowercasedWithoutWhitespace, AsciiAndFullPaths)
{
    EXPECT_EQ(lowercasedWithoutWhitespace(u"A b\tC\nd\r\ne"_s), u"abcde"_s);
    EXPECT_EQ(lowercasedWithoutWhitespace(u"X\u00a0Y"_s), u"xy"_s);
    EXPECT_EQ(lowercasedWithoutWhitespace(u"\u00c4B c"_s), u"\u00e4bc"_s);
    EXPECT_EQ(lowercasedWithoutWhitespace(u"\u2028\u3000\U0001F600 Z"_s), u"\U0001F600z"_s);
}

TEST(IsNearDuplicateText, Thresholds)
{
    EXPECT_FALSE(isNearDuplicateText(wordsOf(59), wordsOf(59)));
    EXPECT_TRUE(isNearDuplicateText(wordsOf(60), wordsOf(60)));
    EXPECT_FALSE(isNearDuplicateText(wordsOf(60), wordsOf(67))) << "ratio below 0.9";

    const QString base = wordsOf(100);
    EXPECT_FALSE(isNearDuplicateText(base, replacingNonWhite(base, 47, u'b'))) << "48th from the start";
    EXPECT_TRUE(isNearDuplicateText(base, replacingNonWhite(base, 48, u'b'))) << "49th from the start";
    EXPECT_FALSE(isNearDuplicateText(base, replacingNonWhite(base, -32, u'b'))) << "32nd from the end";
    EXPECT_TRUE(isNearDuplicateText(base, replacingNonWhite(base, -33, u'b'))) << "33rd from the end";
    EXPECT_TRUE(isNearDuplicateText(base, replacingNonWhite(base, 0, u'A'))) << "case is ignored";
}

TEST(IsErrorLine, Cases)
{
    EXPECT_TRUE(isErrorLine(u"Build FAILED"_s));
    EXPECT_TRUE(isErrorLine(u"error: no such file"_s));
    EXPECT_FALSE(isErrorLine(u"WARN codex_core::util: error: Custom tool call output is missing for call id: x"_s));
    EXPECT_TRUE(isErrorLine(u"codex_core::util: error: something else"_s));
    EXPECT_FALSE(isErrorLine(u"warning: this API is deprecated"_s));
}

TEST(CollapseRepeatedText, ExactRepetitions)
{
    const QString paragraph = u"The quick brown fox jumps."_s; // 22 non-white scalars
    EXPECT_EQ(collapseRepeatedText(paragraph + u"\n\n"_s + paragraph), paragraph);
    EXPECT_EQ(collapseRepeatedText(paragraph + u"\n\n"_s + paragraph + u"\n\n"_s + paragraph), paragraph);
    EXPECT_EQ(collapseRepeatedText(QStringList(4, paragraph).join(u"\n\n"_s)), paragraph);
    EXPECT_EQ(collapseRepeatedText(u"  "_s + paragraph + u"\r\n\r\n"_s + paragraph + u"\n"_s), paragraph);

    const QString broken = u"The quick brown fox\njumps."_s;
    EXPECT_EQ(collapseRepeatedText(paragraph + u"\n\n"_s + broken), broken) << "the copy with more line breaks";
    EXPECT_EQ(collapseRepeatedText(broken + u"\n\n"_s + paragraph), broken);

    const QString twoParagraphs = u"First part.\n\nSecond part here."_s;
    EXPECT_EQ(collapseRepeatedText(twoParagraphs + u"\n\n"_s + twoParagraphs), twoParagraphs)
        << "a block of several paragraphs is found at its own break";

    const QString small = u"abcdefghijk"_s; // 11 non-white scalars
    EXPECT_EQ(collapseRepeatedText(small + u"\n\n"_s + small), small + u"\n\n"_s + small);
    EXPECT_EQ(collapseRepeatedText(u"  no blank line\nhere  "_s), u"no blank line\nhere"_s);
    EXPECT_EQ(collapseRepeatedText(u" \n "_s), QString());
}

TEST(CollapseRepeatedText, ParagraphBreaksPairUp)
{
    // Three line feeds are one break and a stray line feed; the copies still match.
    const QString paragraph = u"Twelve chars here."_s;
    EXPECT_EQ(collapseRepeatedText(paragraph + u"\n\n\n"_s + paragraph), paragraph);
    // A different paragraph of the same length is no repetition.
    const QString other = u"Twelve chars there"_s;
    EXPECT_EQ(collapseRepeatedText(paragraph + u"\n\n"_s + other), paragraph + u"\n\n"_s + other);
}

TEST(CollapseRepeatedText, NearDuplicateHalves)
{
    const QString start = u"Here is the summary of what I changed in the parser module today: "_s;
    const QString end = u" and that is why all tests now pass again."_s;
    const QString first = start + u"the tokenizer keeps its state"_s + end;
    const QString second = start + u"the lexer keeps all of its state"_s + end;
    ASSERT_TRUE(isNearDuplicateText(first, second));
    EXPECT_EQ(collapseRepeatedText(first + u"\n\n"_s + second), second) << "the longer half";

    const QString withBreak = start + u"the lexer\nkeeps state"_s + end;
    EXPECT_EQ(collapseRepeatedText(withBreak + u"\n\n"_s + second), withBreak) << "more line breaks win";

    // Characters outside ASCII at the edges of the halves are compared as the characters a person sees.
    const QString accented = u"\u00dcber die \u00c4nderung: "_s + first + u" \u00e9t\u00e9"_s;
    const QString accentedLonger = u"\u00dcber die \u00c4nderung: "_s + second + u" \u00e9t\u00e9"_s;
    EXPECT_EQ(collapseRepeatedText(accented + u"\n\n"_s + accentedLonger), accentedLonger);

    const QString unrelated = u"Something else entirely, written at a similar length for the test."_s;
    EXPECT_EQ(collapseRepeatedText(first + u"\n\n"_s + unrelated), first + u"\n\n"_s + unrelated);
}

TEST(SplitShellWords, QuotesAreDropped)
{
    EXPECT_EQ(splitShellWords(u"sed -n '1,20p' \"My File.txt\""_s),
        (QStringList{ u"sed"_s, u"-n"_s, u"1,20p"_s, u"My File.txt"_s }));
    EXPECT_EQ(splitShellWords(u"echo '' 'unclosed"_s), (QStringList{ u"echo"_s, u""_s, u"'unclosed"_s }));
    EXPECT_TRUE(splitShellWords(u"   "_s).isEmpty());
}

TEST(SummarizeShellCommand, Cases)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        { u"cat src/main.c"_s, u"main.c"_s },
        { u"sed -n '1,200p' README.md"_s, u"README.md"_s },
        { u"head -n 50 Package"_s, std::nullopt },
        { u"head -n 50 docs/Package"_s, u"Package"_s },
        { u"cat a.txt | grep x"_s, u"a.txt"_s },
        { u"cat a.txt > /dev/null"_s, u"a.txt"_s },
        { u"cat a.txt b.txt"_s, u"b.txt"_s },
        { u"bash -lc 'cat notes.md'"_s, u"notes.md"_s },
        { u"ls -la"_s, std::nullopt },
        { u"/bin/CAT x.c"_s, u"x.c"_s },
        { u"tail -f logs/ ; echo done.txt"_s, u"logs"_s },
        { u"tail -f logs/; echo done.txt"_s, u"done.txt"_s },
        { u"cat .bashrc"_s, std::nullopt },
        { u"cat \"notes.md;\""_s, u"notes.md"_s },
        { u"sed 5p file.c"_s, u"file.c"_s },
    };
    for (const auto &[command, name] : cases)
        EXPECT_EQ(summarizeShellCommand(command), name) << qPrintable(command);
}
