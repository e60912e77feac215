#include "runs/run_record_merging.h"
#include "runs_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace RunRecordMerging;
using namespace RunsTest;

namespace {

AgentRunRecord run(const QString &runID, double startSeconds)
{
    AgentRunRecord record;
    record.id = runID;
    record.runID = runID;
    record.messageID = u"message-"_s + runID;
    record.startedAt = at(startSeconds);
    return record;
}

AgentRunRecord finishedRun(const QString &runID, double finishSeconds, const QString &summary)
{
    AgentRunRecord record = run(runID, finishSeconds - 5);
    record.finishedAt = at(finishSeconds);
    record.finalSummary = summary;
    return record;
}

// Two copies with nothing in common but their summaries.
std::pair<AgentRunRecord, AgentRunRecord> summaryOnlyPair(const QString &summary, double secondsApart)
{
    AgentRunRecord a = finishedRun(u"a"_s, 100, summary);
    AgentRunRecord b = finishedRun(u"b"_s, 100 + secondsApart, summary);
    a.messageID.clear();
    b.messageID.clear();
    return { a, b };
}

AgentRunLogEntry logEntry(const QString &text)
{
    AgentRunLogEntry entry;
    entry.id = text;
    entry.timestamp = at(0);
    entry.kind = AgentRunLogKind::Info;
    entry.text = text;
    return entry;
}

ChatMessage assistantMessage(const QString &text, std::optional<double> seconds)
{
    ChatMessage message;
    message.id = u"assistant-1"_s;
    message.role = ChatMessage::Role::Assistant;
    message.text = text;
    if (seconds)
        message.timestamp = at(*seconds);
    return message;
}

QString repeated(char letter, int count)
{
    return QString(count, QChar::fromLatin1(letter));
}

} // namespace

TEST(RunRecordMerging, TheMoreCompleteCopyWinsAndTakesWhatItLacks)
{
    AgentRunRecord stored = run(u"run-1"_s, 0);
    stored.status = AgentRunStatus::Running;
    stored.logEntries = { logEntry(u"one"_s), logEntry(u"two"_s), logEntry(u"three"_s) };
    stored.sessionID = u"session"_s;
    stored.diffBaselineRef = u"base"_s;
    stored.activityHistory = { AgentActivityLabel::Thinking, AgentActivityLabel::Editing };

    AgentRunRecord transcript = finishedRun(u"run-1b"_s, 30, u"Done."_s);
    transcript.assistantMessageID = u"msg_1"_s;
    transcript.messageID.clear();

    EXPECT_EQ(agentRunRecordCompletenessScore(stored), 36);
    EXPECT_EQ(agentRunRecordCompletenessScore(transcript), 70 + 18 + 6 + 3);

    const AgentRunRecord merged = mergedAgentRunRecord(stored, transcript);
    EXPECT_EQ(merged.runID, u"run-1b"_s);
    EXPECT_EQ(merged.logEntries, stored.logEntries);
    EXPECT_EQ(merged.sessionID, u"session"_s);
    EXPECT_EQ(merged.messageID, u"message-run-1"_s);
    EXPECT_EQ(merged.diffBaselineRef, u"base"_s);
    EXPECT_EQ(merged.activityHistory, stored.activityHistory);
    EXPECT_EQ(merged.status, AgentRunStatus::Completed);
    EXPECT_EQ(merged.finalSummary, u"Done."_s);
    EXPECT_EQ(merged.startedAt, transcript.startedAt);

    // The application timed the whole run; the copy read back from its files counts from its
    // first step on.
    AgentRunRecord timed = stored;
    timed.durationSeconds = 2.4;
    AgentRunRecord readBack = transcript;
    readBack.durationSeconds = 0;
    EXPECT_EQ(mergedAgentRunRecord(timed, readBack).durationSeconds, 2.4);
    EXPECT_EQ(mergedAgentRunRecord(readBack, timed).durationSeconds, 2.4);

    AgentRunRecord hidden = transcript;
    hidden.showsInlineChatDisplay = false;
    EXPECT_TRUE(mergedAgentRunRecord(hidden, stored).showsInlineChatDisplay);
}

TEST(RunRecordMerging, EqualScoresKeepTheFirstUnlessTheSecondIsLater)
{
    const AgentRunRecord first = finishedRun(u"first"_s, 100, u"Same"_s);
    const AgentRunRecord sameTime = finishedRun(u"second"_s, 100, u"Same"_s);
    const AgentRunRecord later = finishedRun(u"later"_s, 101, u"Same"_s);
    EXPECT_EQ(mergedAgentRunRecord(first, sameTime).id, u"first"_s);
    EXPECT_EQ(mergedAgentRunRecord(first, later).id, u"later"_s);
    EXPECT_EQ(mergedAgentRunRecord(later, first).id, u"later"_s);
}

TEST(RunRecordMerging, CopiesMatchByIdsOrBySummaryAndTime)
{
    const QString key24 = u"The build passes now ok!"_s; // 24 characters, 20 of them not blank
    const QString long24 = repeated('x', 24);
    const QString long40 = repeated('y', 40);
    struct Case {
        const char *name;
        QString summary;
        double secondsApart;
        bool sameFileCounts;
        bool sameEditedFileCount;
        bool expected;
    };
    const Case cases[] = {
        { "KeyOf23Characters", repeated('x', 23), 10, true, true, false },
        { "KeyOf24Characters", long24, 10, true, true, true },
        { "WhitespaceDoesNotCount", key24, 10, true, true, false },
        { "ExactlyTwoMinutes", long24, 120, true, true, true },
        { "ShortKeyPastTwoMinutes", long24, 121, true, true, false },
        { "LongKeyAtTwentyMinutes", long40, 1200, true, true, true },
        { "LongKeyPastTwentyMinutes", long40, 1201, true, true, false },
        { "DifferentCountsNearby", long24, 60, false, false, true },
        { "DifferentCountsAndFilesFarApart", long40, 300, false, false, false },
        { "DifferentCountsSameFilesFarApart", long40, 300, false, true, true },
    };
    for (const Case &testCase : cases) {
        auto [a, b] = summaryOnlyPair(testCase.summary, testCase.secondsApart);
        a.editedFiles = { AgentRunEditedFile{ u"a.txt"_s, 1, 0, false } };
        b.editedFiles = a.editedFiles;
        if (!testCase.sameEditedFileCount)
            b.editedFiles.append(AgentRunEditedFile{ u"b.txt"_s, 1, 0, false });
        if (!testCase.sameFileCounts)
            b.fileSummary.additions = 9;
        EXPECT_EQ(agentRunRecordsMatch(a, b), testCase.expected) << testCase.name;
    }

    auto [a, b] = summaryOnlyPair(u"x"_s, 5000);
    b.finalSummary = u"y"_s;
    EXPECT_FALSE(agentRunRecordsMatch(a, b));
    for (const auto &link : { &AgentRunRecord::runID, &AgentRunRecord::messageID }) {
        AgentRunRecord linked = b;
        linked.*link = u" shared "_s;
        AgentRunRecord other = a;
        other.*link = u"shared"_s;
        EXPECT_TRUE(agentRunRecordsMatch(other, linked));
    }
    a.assistantMessageID = u"msg_1"_s;
    b.assistantMessageID = u"msg_1 "_s;
    EXPECT_TRUE(agentRunRecordsMatch(a, b));

    auto [shortA, longB] = summaryOnlyPair(repeated('z', 30), 10);
    longB.finalSummary = repeated('z', 30) + u" and more"_s;
    EXPECT_TRUE(agentRunRecordsMatch(shortA, longB)) << "one summary containing the other counts";
}

TEST(RunRecordMerging, DeduplicationKeepsOneCopyPerRunInDateOrder)
{
    EXPECT_TRUE(deduplicatedAgentRunRecords({}).isEmpty());
    AgentRunRecord hidden = finishedRun(u"hidden"_s, 10, u"x"_s);
    hidden.showsInlineChatDisplay = false;
    EXPECT_TRUE(deduplicatedAgentRunRecords({ hidden }).isEmpty());

    AgentRunRecord lateCopy = finishedRun(u"one"_s, 50, u"First answer"_s);
    lateCopy.logEntries = { logEntry(u"log"_s) };
    const AgentRunRecord early = finishedRun(u"one"_s, 20, u"First answer"_s);
    const AgentRunRecord other = finishedRun(u"two"_s, 30, u"Second answer"_s);
    const QList<AgentRunRecord> deduplicated = deduplicatedAgentRunRecords({ lateCopy, other, hidden, early });
    ASSERT_EQ(deduplicated.size(), 2);
    EXPECT_EQ(deduplicated[0].runID, u"one"_s);
    EXPECT_EQ(deduplicated[0].logEntries.size(), 1) << "the later, fuller copy is merged into the first";
    EXPECT_EQ(deduplicated[1].runID, u"two"_s);
}

TEST(RunRecordMerging, TranscriptRecordsFillStoredOnesByAssistantMessage)
{
    const AgentRunRecord laterStored = run(u"late"_s, 50);
    const AgentRunRecord earlierStored = run(u"early"_s, 10);
    EXPECT_EQ(
        mergeRunRecords({ laterStored, earlierStored }, {}), (QList<AgentRunRecord>{ laterStored, earlierStored }))
        << "an empty transcript list leaves the stored list as given";

    AgentRunRecord stored = run(u"stored"_s, 20);
    stored.assistantMessageID = u"msg_1"_s;
    stored.finalSummary = u"  "_s;
    stored.editedFiles = { AgentRunEditedFile{ u"kept.txt"_s, 1, 1, false } };

    AgentRunRecord fromTranscript = finishedRun(u"t1"_s, 25, u"Summary from the transcript"_s);
    fromTranscript.assistantMessageID = u" msg_1"_s;
    fromTranscript.editedFiles = { AgentRunEditedFile{ u"other.txt"_s, 5, 0, false } };
    fromTranscript.fileSummary = AgentRunSummary{ 1, 5, 0 };
    fromTranscript.persistedInlineDiffLinesByPath = QHash<QString, QList<GitDiffLine>>{ { u"other.txt"_s,
        { GitDiffLine{ u"0"_s, GitDiffLine::Kind::addition(), {}, 1, u"x"_s, {} } } } };

    AgentRunRecord fresh = run(u"fresh"_s, 20);
    fresh.assistantMessageID = u"msg_2"_s;
    AgentRunRecord freshAgain = finishedRun(u"fresh-again"_s, 40, u"Second copy's summary"_s);
    freshAgain.assistantMessageID = u"msg_2"_s;
    freshAgain.editedFiles = { AgentRunEditedFile{ u"f.txt"_s, 1, 0, false } };

    const QList<AgentRunRecord> merged
        = mergeRunRecords({ laterStored, stored }, { fromTranscript, fresh, freshAgain });
    ASSERT_EQ(merged.size(), 3);
    EXPECT_EQ(merged[0].runID, u"stored"_s);
    EXPECT_EQ(merged[1].runID, u"fresh"_s) << "same start as the stored record, appended after it";
    EXPECT_EQ(merged[2].runID, u"late"_s);

    EXPECT_EQ(merged[0].finalSummary, u"Summary from the transcript"_s);
    EXPECT_EQ(merged[0].editedFiles, stored.editedFiles) << "a record with edited files keeps them";
    EXPECT_EQ(merged[0].persistedInlineDiffLinesByPath, fromTranscript.persistedInlineDiffLinesByPath);
    EXPECT_EQ(merged[0].finishedAt, std::nullopt) << "no other field changes";

    EXPECT_EQ(merged[1].finalSummary, u"Second copy's summary"_s);
    EXPECT_EQ(merged[1].editedFiles, freshAgain.editedFiles);
    EXPECT_EQ(merged[1].fileSummary, freshAgain.fileSummary);
}

// The steps a transcript reads back fill a copy that logged nothing of its own, and neither outweigh
// nor join the steps a copy saved as its run streamed: the same copy wins as without them, and each
// step shows once.
TEST(RunRecordMerging, StepsReadBackFromATranscriptFillOnlyACopyWithoutALog)
{
    AgentRunLogEntry readBack = logEntry(u"Background terminal finished with make"_s);
    readBack.id = readBackStepEntryPrefix + u"toolu_1"_s;
    const QString summary = u"The notes are written and every test of them passes."_s;
    AgentRunRecord transcript = finishedRun(u"transcript-msg_1"_s, 30, summary);
    transcript.assistantMessageID = u"msg_1"_s;
    transcript.logEntries = { readBack, readBack, readBack, readBack };
    const QList<AgentRunLogEntry> live{ logEntry(u"Running make"_s), logEntry(u"Edited a.c +1 -0"_s) };

    struct Case {
        const char *name;
        QList<AgentRunLogEntry> storedLog;
        bool storedKnowsTheMessage;
        QList<AgentRunLogEntry> shown;
        QString winner; // the copy whose fields the run shows, as without the steps
    };
    const Case cases[] = {
        { "a saved log stays the run's log", live, true, live, u"run-1"_s },
        { "a saved log stays under the copy that knows the message", live, false, live, transcript.runID },
        { "a copy that logged nothing takes the steps", {}, true, transcript.logEntries, u"run-1"_s },
        { "a read-back copy keeps its steps", {}, false, transcript.logEntries, transcript.runID },
    };
    for (const Case &c : cases) {
        AgentRunRecord stored = finishedRun(u"run-1"_s, 30, summary);
        stored.logEntries = c.storedLog;
        if (c.storedKnowsTheMessage)
            stored.assistantMessageID = u"msg_1"_s;
        const RunRecordIndex shown = deduplicatedAgentRunRecordIndex(mergeRunRecords({ stored }, { transcript }));
        ASSERT_EQ(shown.records().size(), 1) << c.name;
        EXPECT_EQ(shown.records()[0].logEntries, c.shown) << c.name;
        EXPECT_EQ(shown.records()[0].runID, c.winner) << c.name;
    }
}

TEST(RunRecordMerging, AssistantTextsFoldIntoTheSummary)
{
    const QString opening = u"The migration is complete, every table was converted to the new layout "_s;
    const QString closing = u" and the test suite checked every row of every table twice."_s;
    const QString longText = opening + u"without errors"_s + closing;
    const QString nearCopy = opening + u"with no\nerrors at all"_s + closing;
    struct Case {
        const char *name;
        QString summary;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        { "BlankText", u"Summary"_s, u"  \n"_s, u"Summary"_s },
        { "EmptySummary", u" "_s, u"  Text \n"_s, u"Text"_s },
        { "SummaryHoldsText", u"Alpha beta gamma"_s, u"beta"_s, u"Alpha beta gamma"_s },
        { "TextHoldsSummary", u" beta "_s, u"Alpha beta gamma"_s, u"Alpha beta gamma"_s },
        { "SameKeyMoreLineBreaks", u"a b c"_s, u"a\nb\nc"_s, u"a\nb\nc"_s },
        { "SameKeyFewerLineBreaks", u"a\nb c "_s, u"ab c"_s, u"a\nb c "_s },
        { "KeyContainsKey", u"Fixed  the bug."_s, u"Fixedthe"_s, u"Fixed  the bug."_s },
        { "NearDuplicateWithMoreBreaks", longText, nearCopy, nearCopy },
        { "NearDuplicateWithoutMoreBreaks", nearCopy, longText, nearCopy },
        { "UnrelatedLines", u"First."_s, u"Second."_s, u"First.\n\nSecond."_s },
        { "SummaryEndingInLineBreak", u"First.\n"_s, u"Second."_s, u"First.\n\nSecond."_s },
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(mergedRunText(testCase.summary, testCase.text), testCase.expected) << testCase.name;
}

TEST(RunRecordMerging, AMessageTakesTheBestMatchingFinishedRunNearby)
{
    const QString answer = u"All tests pass after the fix to the parser."_s;
    AgentRunRecord near = finishedRun(u"near"_s, 1030, answer);
    AgentRunRecord far = finishedRun(u"far"_s, 600, answer);
    AgentRunRecord tooFar = finishedRun(u"too-far"_s, 1700, answer);
    const ChatMessage message = assistantMessage(answer, 1000);

    EXPECT_EQ(attachAgentRunRecords(message, false, { far, tooFar, near }, {})->runID, u"near"_s);
    EXPECT_EQ(attachAgentRunRecords(message, false, { tooFar }, {}), std::nullopt);
    EXPECT_EQ(attachAgentRunRecords(message, false, { far, near }, { u"near"_s })->runID, u"far"_s);
    EXPECT_EQ(attachAgentRunRecords(message, true, { far, near }, { u"near"_s })->runID, u"near"_s);

    AgentRunRecord stillRunning = run(u"running"_s, 1000);
    stillRunning.status = AgentRunStatus::Running;
    stillRunning.finalSummary = answer;
    EXPECT_EQ(attachAgentRunRecords(message, false, { stillRunning }, {}), std::nullopt);

    // A better text match beats a nearer one; without a timestamp any distance goes.
    far.finalSummary = u"Before that: "_s + answer;
    near.finalSummary = answer;
    EXPECT_EQ(agentRunTextMatchScore(message, far), 800);
    EXPECT_EQ(agentRunTextMatchScore(message, near), 1000);
    EXPECT_EQ(attachAgentRunRecords(message, false, { far, near }, {})->runID, u"near"_s);
    EXPECT_EQ(
        attachAgentRunRecords(assistantMessage(answer, std::nullopt), false, { tooFar }, {})->runID, u"too-far"_s);

    AgentRunRecord hidden = near;
    hidden.showsInlineChatDisplay = false;
    EXPECT_FALSE(agentRunRecordMatchesMessageText(message, hidden));
}

// A run cut by the next message ends just before the next run's answer begins, and both answers read
// alike: each answer goes to the run under way when it was written, not to the run that ended nearest.
TEST(RunRecordMerging, AnAnswerGoesToTheRunUnderWayWhenItWasWritten)
{
    const QString answer = u"I looked at every change that was made"_s;
    AgentRunRecord interrupted = run(u"interrupted"_s, 100);
    interrupted.finishedAt = interrupted.startedAt.addSecs(4);
    interrupted.finalSummary = answer;
    AgentRunRecord steered = run(u"steered"_s, 104);
    steered.finishedAt = steered.startedAt.addSecs(6);
    steered.finalSummary = answer;

    EXPECT_EQ(attachAgentRunRecords(assistantMessage(answer, 104.5), false, { interrupted, steered }, {})->runID,
        u"steered"_s);
    EXPECT_EQ(attachAgentRunRecords(assistantMessage(answer, 102), false, { interrupted, steered }, {})->runID,
        u"interrupted"_s);
}

TEST(RunRecordMerging, LongTextsMatchOnTheirFirstCharacters)
{
    const QString head = repeated('h', 220);
    const ChatMessage message = assistantMessage(head + u" and then the message goes on"_s, std::nullopt);
    AgentRunRecord record = finishedRun(u"r"_s, 10, u"Intro "_s + head + u" while the summary ends otherwise"_s);
    EXPECT_EQ(agentRunTextMatchScore(message, record), 620);
    record.finalSummary = u"Intro "_s + repeated('h', 219);
    EXPECT_EQ(agentRunTextMatchScore(message, record), 0);
}

// Runs of this application are told apart by their ids: the same words a minute apart are two
// runs, while copies without such an id still match by their words.
TEST(RunRecordMerging, TwoRunsOfTheApplicationWithTheSameWordsStayTwo)
{
    const QString summary = u"The notes folder holds three files about the release."_s;
    AgentRunRecord first = finishedRun(u"0B5E3C61-6F0B-4E0C-9A39-3E7A4E1B2D01"_s, 100, summary);
    AgentRunRecord second = finishedRun(u"7C1D2E43-1A2B-4C3D-8E9F-0A1B2C3D4E02"_s, 160, summary);
    EXPECT_FALSE(agentRunRecordsMatch(first, second));
    EXPECT_EQ(deduplicatedAgentRunRecords({ first, second }).size(), 2);

    const AgentRunRecord rebuilt = finishedRun(u"transcript-msg_2"_s, 161, summary);
    EXPECT_TRUE(agentRunRecordsMatch(second, rebuilt)) << "a copy rebuilt from the transcript";
    AgentRunRecord copy = second;
    copy.logEntries = { logEntry(u"read"_s) };
    EXPECT_TRUE(agentRunRecordsMatch(second, copy));
}
