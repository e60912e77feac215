#include "model/run_log.h"
#include "model/timeline_text.h"
#include "runs/run_narrative.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A line classifier with its expected answer.
struct LineCase {
    const char *name;
    bool (*classify)(const QString &);
    QString line;
    bool expected;
};

} // namespace

class LineClassifiers : public testing::TestWithParam<LineCase>
{
};

TEST_P(LineClassifiers, Classify)
{
    EXPECT_EQ(GetParam().classify(GetParam().line), GetParam().expected) << GetParam().line.toStdString();
}

using namespace RunNarrative;

INSTANTIATE_TEST_SUITE_P(RunNarrative, LineClassifiers,
    testing::Values(LineCase{ "NoiseToolUseId", isToolNoiseLine, u"toolu_01ABC"_s, true },
        LineCase{ "NoiseToolUseAnyCase", isToolNoiseLine, u"Tool_Use"_s, true },
        LineCase{ "NoiseStylingResidue", isToolNoiseLine, u"text\\.bold more"_s, true },
        LineCase{ "NoiseBareJsonPath", isToolNoiseLine, u"/Users/x/App.json"_s, true },
        LineCase{ "PathWithABlankIsNotNoise", isToolNoiseLine, u"/Users/x/My App.json"_s, false },
        LineCase{ "UpperCaseExtensionIsNotNoise", isToolNoiseLine, u"/Users/x/App.JSON"_s, false },
        LineCase{ "ProseIsNotNoise", isToolNoiseLine, u"Direct answer"_s, false },
        LineCase{ "CodeLet", isCodeLikeLine, u"let x = 1"_s, true },
        LineCase{ "CodeNeedsTheKeywordFirst", isCodeLikeLine, u"  let x = 1"_s, false },
        LineCase{ "CodeMentionsApplyPatch", isCodeLikeLine, u"then run APPLY_PATCH again"_s, true },
        LineCase{ "CodeHunkHeader", isCodeLikeLine, u"@@ -1 +1 @@"_s, true },
        LineCase{ "StatusEditedFile", isActivityStatusLine, u" Edited file "_s, true },
        LineCase{ "StatusRanGit", isActivityStatusLine, u"Ran git status"_s, true },
        LineCase{ "RanWithoutACommandWord", isActivityStatusLine, u"Ran the tests again"_s, false },
        LineCase{ "LetMeCheckAppState", isActivityStatusLine, u"Let me check the current state of the app"_s, true },
        LineCase{ "LetMeCheckTests", isActivityStatusLine, u"Let me check the tests"_s, false },
        LineCase{ "AppIsRunningLetMeGetState", isActivityStatusLine,
            u"Safari is running. Let me get its window state"_s, true },
        LineCase{ "PreambleAfterBlanks", isNarrationPreamble, u"  I'll update the parser."_s, true },
        LineCase{ "PreambleNumberedLetMe", isNarrationPreamble, u"1. Let me look"_s, true },
        LineCase{ "PreambleInnerLetMe", isNarrationPreamble, u"Okay, let me see"_s, true },
        LineCase{ "NumberedWithoutLetMe", isNarrationPreamble, u"1. Read the file"_s, false },
        LineCase{ "PreambleBlank", isNarrationPreamble, u"   "_s, false },
        LineCase{ "LoggableShort", isLoggableOutputLine, u"compiled 3 files"_s, true },
        LineCase{ "JsonObjectIsNotLogged", isLoggableOutputLine, u"{\"type\": \"x\"}"_s, false },
        LineCase{ "JsonArrayIsNotLogged", isLoggableOutputLine, u"[1, 2]"_s, false },
        LineCase{ "LineOf220IsLogged", isLoggableOutputLine, QString(220, u'a'), true },
        LineCase{ "LineOf221IsNotLogged", isLoggableOutputLine, QString(221, u'a'), false },
        LineCase{ "LongLineSpeakingOfFailureIsLogged", isLoggableOutputLine, QString(221, u'a') + u" Failed"_s, true },
        LineCase{ "LengthCountsCharactersNotUnits", isLoggableOutputLine,
            QString(110, u'a') + QString(110, u'e') + QString(110, QChar(0x301)), true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RunNarrative, NarrationLinesKeepOnlyNarration)
{
    const QString text = u"Let me check.\r\n\n```swift\nlet x = 1\n```\nExplored 2 files\nDone."_s;
    EXPECT_EQ(narrationLines(text), (QStringList{ u"Let me check."_s, u"Done."_s }));
    EXPECT_EQ(narrationLines(u"a\u2028b\u0085c\rd"_s), (QStringList{ u"a"_s, u"b"_s, u"c"_s, u"d"_s }));
}

TEST(RunNarrative, NarrationTextKeepsCodeButDropsActivityAndDirectives)
{
    EXPECT_EQ(narrationText(u"  let x = 1\nReading\n\ntoolu_1\nDone"_s), u"let x = 1\nDone"_s);
    EXPECT_EQ(narrationText(u":::writing{tone=\"plain\"}\nHello\n:::"_s), u"Hello"_s);
    EXPECT_EQ(narrationText(u"Thinking\n \n"_s), QString());
}

TEST(RunNarrative, CleanedStreamedTextKeepsTheDeltaShape)
{
    EXPECT_EQ(cleanedStreamedText(u"Thinking"_s), QString());
    EXPECT_EQ(cleanedStreamedText(u"  hello "_s), u"  hello "_s);
    EXPECT_EQ(cleanedStreamedText(u"  "_s), u"  "_s);
    EXPECT_EQ(cleanedStreamedText(u"one\r\n\n  two \nExplored 3 files\n"_s), u"one\n\n  two \n"_s);
}

TEST(RunNarrative, NarrativeDigestJoinsNarrationAndCutsPast1200Characters)
{
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines.append(u"Narration line "_s + QString::number(i).rightJustified(2, u'0') + u' ' + QString(32, u'x'));
    ASSERT_EQ(lines.first().size(), 50);
    const auto digest = narrativeDigest(lines.join(u'\n'));
    ASSERT_TRUE(digest);
    EXPECT_EQ(digest->size(), 1200);
    EXPECT_TRUE(digest->endsWith(u'\u2026'));
    EXPECT_TRUE(digest->startsWith(lines.first() + u'\n' + lines[1]));

    EXPECT_EQ(narrativeDigest(u"one\n```\n  two  \ntoolu_9"_s), u"one\ntwo"_s);
    EXPECT_EQ(narrativeDigest(u"toolu_1\nReading\n```"_s), std::nullopt);
}

TEST(RunNarrative, LatestSentence)
{
    EXPECT_EQ(latestSentence(u"First part. Second part"_s), u"Second part"_s);
    EXPECT_EQ(latestSentence(u"Done."_s), u"Done."_s);
    EXPECT_EQ(latestSentence(u"One?  Two!\n\tThree. "_s), u"Three."_s);
    EXPECT_EQ(latestSentence(u" \n "_s), QString());
    const QString longSentence = u"Start. "_s + QString(178, u'w') + u"  "_s + QString(120, u'z');
    EXPECT_EQ(latestSentence(longSentence), QString(178, u'w') + u'\u2026') << "the cut ends in a blank, trimmed";
    EXPECT_EQ(latestSentence(QString(300, u'a')), QString(179, u'a') + u'\u2026');
}

TEST(RunNarrative, AppendingStreamedTextConcatenates)
{
    EXPECT_EQ(appendingStreamedText(u" b"_s, u"a"_s), u"a b"_s);
    EXPECT_EQ(appendingStreamedText(QString(), u"a"_s), u"a"_s);
    EXPECT_EQ(appendingStreamedText(u"b"_s, QString()), u"b"_s);
}

TEST(RunNarrative, SuffixPrefixOverlap)
{
    EXPECT_EQ(suffixPrefixOverlap(u"hello world"_s, u"world peace"_s), 5);
    EXPECT_EQ(suffixPrefixOverlap(u"abab"_s, u"abab"_s), 4);
    EXPECT_EQ(suffixPrefixOverlap(u"aaa"_s, u"aaaaaa"_s), 3);
    EXPECT_EQ(suffixPrefixOverlap(QString(), u"a"_s), 0);
    EXPECT_EQ(suffixPrefixOverlap(u"xyz"_s, u"abc"_s), 0);
    // An e with a combining accent is one character: "e" alone does not end "…é".
    EXPECT_EQ(suffixPrefixOverlap(u"cafe\u0301"_s, u"e\u0301s"_s), 1);
    EXPECT_EQ(suffixPrefixOverlap(u"cafe"_s, u"e\u0301s"_s), 0);
}

struct MergeCase {
    const char *name;
    QString incoming;
    QString existing;
    QString merged;
};

class SummaryMerge : public testing::TestWithParam<MergeCase>
{
};

TEST_P(SummaryMerge, Merge)
{
    EXPECT_EQ(
        mergeAssistantSummary(GetParam().incoming, GetParam().existing).toStdString(), GetParam().merged.toStdString());
}

namespace {

const QString sharedTail = u"the parser now reads every line!"_s; // 32 characters
const QString shortShared = u"and it all works."_s; // 17 characters
// Same first 48 and last 32 non-white characters, different in the middle.
const QString nearHead = u"Summary of the change: the transcript reader now skips every "_s;
const QString nearTail = u" record it cannot decode, and the writer keeps its keys sorted."_s;
const QString nearA = nearHead + u"broken"_s + nearTail;
const QString nearB = nearHead + u"damaged"_s + nearTail;
const QString shared23 = QString(6, u'y') + shortShared;

} // namespace

INSTANTIATE_TEST_SUITE_P(RunNarrative, SummaryMerge,
    testing::Values(MergeCase{ "BlankIncomingKeepsExisting", u"  \n"_s, u" Existing "_s, u" Existing "_s },
        MergeCase{ "BlankExistingTakesTrimmedIncoming", u"  New \n"_s, u"  "_s, u"New"_s },
        MergeCase{ "DirectiveReplacedByPlainText", u"Plain"_s, u":::writing{x}\nOld\n:::"_s, u"Plain"_s },
        MergeCase{ "SameTextKeepsExistingUntrimmed", u"Same"_s, u"Same\n"_s, u"Same\n"_s },
        MergeCase{
            "IncomingExtendsExisting", u"Hello world, and more"_s, u"Hello world"_s, u"Hello world, and more"_s },
        MergeCase{ "ExistingHoldsIncoming", u"world"_s, u"Hello world"_s, u"Hello world"_s },
        MergeCase{ "SameWordsMoreLineBreaksWin", u"Hello\nworld"_s, u"Hello world"_s, u"Hello\nworld"_s },
        MergeCase{ "SameWordsTieKeepsExisting", u"HELLO world"_s, u"hello world"_s, u"hello world"_s },
        MergeCase{ "KeyContainment", u"hello world"_s, u"Hello  World, again"_s, u"Hello  World, again"_s },
        MergeCase{ "NearDuplicateTieKeepsExisting", nearB, nearA, nearA },
        MergeCase{ "UnrelatedTextsGetAnEmptyLine", u"Beta."_s, u"Alpha."_s, u"Alpha.\n\nBeta."_s },
        MergeCase{ "ExistingEndingInALineFeedGetsOneMore", u"Beta."_s, u"Alpha.\n"_s, u"Alpha.\n\nBeta."_s },
        MergeCase{ "OverlapOf32IsJoined", sharedTail + u" Next step."_s, u"Intro: "_s + sharedTail,
            u"Intro: "_s + sharedTail + u" Next step."_s },
        MergeCase{ "OverlapOf23IsAppendedWhole", shared23 + u" And more text here"_s, u"Intro "_s + shared23,
            u"Intro "_s + shared23 + u"\n\n"_s + shared23 + u" And more text here"_s }),
    [](const auto &info) { return std::string(info.param.name); });

struct DisplayCase {
    const char *name;
    QString text;
    AgentActivityLabel label;
    std::optional<QString> display;
};

class ActivityDisplay : public testing::TestWithParam<DisplayCase>
{
};

TEST_P(ActivityDisplay, Text)
{
    EXPECT_EQ(activityDisplayText(GetParam().text, GetParam().label), GetParam().display);
}

INSTANTIATE_TEST_SUITE_P(RunNarrative, ActivityDisplay,
    testing::Values(
        DisplayCase{ "OwnWording", u" searched for foo "_s, AgentActivityLabel::Searching, u"searched for foo"_s },
        DisplayCase{ "OtherWordingGivesTitle", u"grep -rn foo"_s, AgentActivityLabel::Searching, u"Searching"_s },
        DisplayCase{ "ThinkingAlwaysTitle", u"thinking about it"_s, AgentActivityLabel::Thinking, u"Thinking"_s },
        DisplayCase{ "TitleInAnyCase", u"EDITING"_s, AgentActivityLabel::Editing, u"Editing"_s },
        DisplayCase{ "RanKeepsWording", u"Ran npm test"_s, AgentActivityLabel::Running, u"Ran npm test"_s },
        DisplayCase{ "Blank", u"  "_s, AgentActivityLabel::Reading, std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RunNarrative, ActivityLogText)
{
    EXPECT_EQ(activityLogText(u"result"_s, u"ok"_s), u"Summarizing response"_s);
    EXPECT_EQ(activityLogText(u"assistant"_s, u"hello there"_s), u"Thinking"_s);
    EXPECT_EQ(activityLogText(u"tool"_s, u"Stream event"_s), std::nullopt);
    EXPECT_EQ(activityLogText(u"Tool"_s, u"grep -rn foo src"_s), u"Searching"_s);
    EXPECT_EQ(activityLogText(u"tool"_s, u"Reading src/a.cpp"_s), u"Reading src/a.cpp"_s);
    EXPECT_EQ(
        activityLogText(u"tool"_s, u"Waiting for approval: grep -rn foo"_s), u"Waiting for approval: grep -rn foo"_s)
        << "a command not yet run says so whatever its words";
    EXPECT_EQ(activityLogText(u"tool"_s, u"Permission denied: npm test"_s), u"Permission denied: npm test"_s);
    EXPECT_EQ(activityLogText(u"tool"_s, u"mystery"_s), u"mystery"_s);
    EXPECT_EQ(activityLogText(u"api_error"_s, u"rate limited"_s), u"rate limited"_s);
    EXPECT_EQ(activityLogText(u"status"_s, u"mystery"_s), std::nullopt);
    EXPECT_EQ(activityLogText(u"assistant"_s, u"toolu_01"_s), std::nullopt);
    EXPECT_EQ(activityLogText(u"assistant"_s, u"```swift"_s), std::nullopt);
}

TEST(RunNarrative, EditingTargetName)
{
    EXPECT_EQ(editingTargetName(u"Editing   parser.md "_s), u"parser.md"_s);
    EXPECT_EQ(editingTargetName(u"editing parser.md"_s), std::nullopt);
    EXPECT_EQ(editingTargetName(u"Editing   "_s), std::nullopt);
}

TEST(RunNarrative, RecordAssistantNarrationSkipsLinesWhoseKeyIsLogged)
{
    AgentRunRecord record;
    RunLog::appendRunLogEntry(record, AgentRunLogKind::AssistantText, u"let me check it"_s);
    recordAssistantNarration(record, u"Let me  check   it\r\nSome result line.\nSome  result line."_s);
    QStringList texts;
    for (const AgentRunLogEntry &entry : record.logEntries)
        texts.append(entry.text);
    EXPECT_EQ(texts, (QStringList{ u"let me check it"_s, u"Some result line."_s }));
}

TEST(RunNarrative, RecordAssistantNarrationTakesPreamblesOrEveryLineOfReasoning)
{
    AgentRunRecord reasoning;
    recordAssistantNarration(reasoning, u"The user wants a fix.\nThe bug is in the reader.\n```\nlet x = 1\n```"_s);
    ASSERT_EQ(reasoning.logEntries.size(), 2);
    EXPECT_EQ(reasoning.logEntries[1].text, u"The bug is in the reader."_s);
    EXPECT_EQ(reasoning.logEntries[1].kind, AgentRunLogKind::AssistantText);

    AgentRunRecord answer;
    recordAssistantNarration(answer, u"I'll fix the parser.\nSome result line."_s);
    ASSERT_EQ(answer.logEntries.size(), 1);
    EXPECT_EQ(answer.logEntries[0].text, u"I'll fix the parser."_s);

    AgentRunRecord plain;
    recordAssistantNarration(plain, u"Just an answer.\nNothing else."_s);
    EXPECT_TRUE(plain.logEntries.isEmpty());
}

TEST(RunNarrative, ExtractFilePathMentions)
{
    const QString home = QDir::homePath();
    EXPECT_EQ(extractFilePathMentions(u"See (/tmp/a.txt), then"_s), (QStringList{ u"/tmp/a.txt"_s }));
    EXPECT_EQ(extractFilePathMentions(u"Wrote ~/b.md."_s), (QStringList{ home + u"/b.md"_s }));
    EXPECT_EQ(extractFilePathMentions(u"relative src/a.txt"_s), (QStringList{ u"/a.txt"_s }));
    EXPECT_EQ(extractFilePathMentions(u"`/x/y.cpp` and \"/z\" and /x/y.cpp!"_s),
        (QStringList{ u"/x/y.cpp"_s, u"/z"_s, u"/x/y.cpp"_s }));
    EXPECT_TRUE(extractFilePathMentions(u"~no-such-user-here/file and ~"_s).isEmpty());
    EXPECT_EQ(extractFilePathMentions(u"~root/notes"_s), (QStringList{ u"/root/notes"_s }));
    EXPECT_TRUE(extractFilePathMentions(u"no paths here"_s).isEmpty());
}

TEST(RunNarrative, MergeIntoALongSummarySearchesAllOfIt)
{
    QString summary;
    for (int i = 0; i < 400; ++i)
        summary += u"Paragraph %1 explains one more step of the change in some detail.\n\n"_s.arg(i);
    summary += u"Closing words."_s;
    ASSERT_GT(summary.size(), 3 * 8192);

    const QString latest = u"paragraph  399 explains ONE more step\nof the change in some detail."_s;
    EXPECT_EQ(mergeAssistantSummary(latest, summary), summary) << "the same text with other spacing near the end";
    const QString early = u"Paragraph 3 explains one more step of the change in some detail."_s;
    EXPECT_EQ(mergeAssistantSummary(early, summary), summary) << "the same text far from the end";

    // A text whose key straddles two of the chunks the summary is searched in.
    QString straddled(20000, u'x');
    const qsizetype boundary = straddled.size() - 8192;
    straddled.replace(boundary - 6, 12, u" needle here "_s.left(12));
    EXPECT_EQ(mergeAssistantSummary(u"NEEDLE\nhere"_s, straddled), straddled);

    const QString fresh = u"Something entirely new."_s;
    EXPECT_EQ(mergeAssistantSummary(fresh, summary), summary + u"\n\n"_s + fresh);
    const QString nearlyTheWhole = QString(summary).replace(u"Paragraph 200"_s, u"Paragraph two hundred"_s);
    EXPECT_EQ(mergeAssistantSummary(u"Paragraph 12 ends here"_s + QString(60, u'!'), summary),
        summary + u"\n\n"_s + u"Paragraph 12 ends here"_s + QString(60, u'!'));
    EXPECT_EQ(mergeAssistantSummary(nearlyTheWhole, summary), summary)
        << "near duplicates of equal breaks keep the summary";
}

struct DedupKeyCase {
    const char *name;
    QString text;
};

class TimelineDedupKeys : public testing::TestWithParam<DedupKeyCase>
{
};

TEST_P(TimelineDedupKeys, QuickComparisonAgreesWithTheKey)
{
    const QString &text = GetParam().text;
    const QString key = TimelineText::timelineDedupKey(text);
    EXPECT_TRUE(TimelineText::hasTimelineDedupKey(text, key)) << key.toStdString();
    const QStringList others{ key + u' ', key + u'x', u" "_s + key, key.left(key.size() - 1), key.toUpper(),
        QString(key).replace(u' ', u"  "_s) };
    for (const QString &other : others) {
        if (other != key) {
            EXPECT_FALSE(TimelineText::hasTimelineDedupKey(text, other)) << other.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TimelineText, TimelineDedupKeys,
    testing::Values(DedupKeyCase{ "Plain", u"Reading the parser"_s },
        DedupKeyCase{ "Spacing", u"  Reading \t the\n\nParser  "_s }, DedupKeyCase{ "Empty", u""_s },
        DedupKeyCase{ "Blank", u" \n "_s }, DedupKeyCase{ "NonAscii", u"\u00c9DITING  caf\u00e9"_s },
        DedupKeyCase{ "NonAsciiSpace", u"a\u00a0\u2003b"_s },
        DedupKeyCase{ "NonAsciiLate", u"Plain start then \u00c5"_s }),
    [](const auto &info) { return std::string(info.param.name); });
