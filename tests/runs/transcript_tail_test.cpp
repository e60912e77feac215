#include "runs/file_reads.h"
#include "runs/transcript_tail.h"
#include "test_environment.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TestEnvironment::scratchHome;
using TestEnvironment::writeFile;

namespace {

struct TurnEndCase {
    const char *name;
    const char *text;
    bool ended;
};

class TurnEnd : public testing::TestWithParam<TurnEndCase>
{
};

} // namespace

TEST_P(TurnEnd, TheLastDecidingRecordTells)
{
    EXPECT_EQ(TranscriptTail::textShowsTurnEnd(QString::fromUtf8(GetParam().text)), GetParam().ended);
}

INSTANTIATE_TEST_SUITE_P(Transcripts, TurnEnd,
    testing::Values(TurnEndCase{ "NewestAssistantDecides",
                        R"({"type":"assistant","message":{"stop_reason":"end_turn"}}
{"type":"assistant","message":{"stop_reason":"tool_use"}})",
                        false },
        TurnEndCase{ "SubagentStopHook", R"({"type":"assistant","message":{"stop_reason":"tool_use"}}
{"type":"progress","data":{"hookName":"SubagentStop"}})",
            true },
        TurnEndCase{ "OtherHookDecidesNo", R"({"type":"assistant","message":{"stop_reason":"end_turn"}}
{"type":"progress","data":{"hookName":"PostToolUse"}})",
            false },
        TurnEndCase{ "UserRecordsAreSkippedAndTheReasonIsTrimmedAndLowered",
            "{\"type\":\"assistant\",\"message\":{\"stop_reason\":\"  End_Turn \\n\"}}\r\n{\"type\":\"user\"}\n",
            true },
        TurnEndCase{ "TopLevelStopReason", R"({"type":"assistant","message":{},"stop_reason":"end_turn"})", true },
        TurnEndCase{
            "BrokenLinesAreSkipped", "{\"type\":\"assistant\",\"stop_reason\":\"end_turn\"}\n{\"type\":\"assi", true },
        TurnEndCase{ "NothingDecides", "{\"type\":\"user\"}\nnot json\n", false }),
    [](const auto &info) { return std::string(info.param.name); });

// The tail of a transcript whose last lines hold bytes that are not UTF-8 is still read, and a
// cut through a multi-byte character at the start of the tail hides nothing.
TEST(TranscriptTail, ATailWithBadBytesIsReadLeniently)
{
    QByteArray text = "{\"type\":\"user\",\"message\":{\"content\":\"\xc3\xa9\xc3\xa9\xc3\xa9\"}}\n";
    text += "{\"type\":\"assistant\",\"message\":{\"model\":\"claude-test\",\"stop_reason\":\"end_turn\","
            "\"content\":[{\"type\":\"text\",\"text\":\"done\"}]}}\n";
    text += "{\"type\":\"user\",\"message\":{\"content\":\"\xff\xfe broken\"}}\n";
    const QString path = writeFile(scratchHome() + u"/agent-a1.jsonl"_s, text);

    EXPECT_EQ(FileReads::readTextFileTail(path, 1 << 20), std::nullopt);
    EXPECT_TRUE(TranscriptTail::fileShowsTurnEnd(path));
    const auto snapshot = TranscriptTail::subagentSnapshotOfFile(path);
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->isCompleted);
    EXPECT_EQ(snapshot->activity, u"Completed"_s);
    EXPECT_EQ(snapshot->model, u"claude-test"_s);

    EXPECT_EQ(TranscriptTail::subagentSnapshotOfFile(scratchHome() + u"/missing.jsonl"_s), std::nullopt);
    EXPECT_FALSE(TranscriptTail::fileShowsTurnEnd(scratchHome() + u"/missing.jsonl"_s));
}

TEST(TranscriptTail, ASnapshotWithoutActivityIsThinkingWithTheModelOfAnEarlierRecord)
{
    const auto snapshot = TranscriptTail::subagentSnapshotFromText(
        uR"({"type":"assistant","message":{"model":"claude-sonnet","content":[]}}
{"type":"user","message":{"content":"go on"}})"_s);
    EXPECT_EQ(snapshot.activity, u"Thinking"_s);
    EXPECT_FALSE(snapshot.isCompleted);
    EXPECT_EQ(snapshot.model, u"claude-sonnet"_s);

    const auto working = TranscriptTail::subagentSnapshotFromText(
        uR"({"type":"assistant","message":{"model":"m","content":[{"type":"tool_use","name":"Grep"}]}})"_s);
    EXPECT_EQ(working.activity, u"Searching"_s);
    EXPECT_FALSE(working.isCompleted);
}
