#include "storage/detail/transcript_records.h"
#include "storage_test_support.h"

#include <QJsonArray>

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;

namespace {

struct IntCase {
    const char *json;
    std::optional<qint64> expected;
};

} // namespace

TEST(TranscriptRecords, RecordContextTokensSumsTheInputCounts)
{
    const IntCase cases[] = {
        { R"({"output_tokens":5})", std::nullopt },
        { R"({"input_tokens":0})", 0 },
        { R"({"input_tokens":10,"cache_read_input_tokens":"20","cache_creation_input_tokens":3})", 33 },
        { R"({"input_tokens":-50,"cache_read_input_tokens":10})", 0 },
        { R"({"input_tokens":"many","cache_read_input_tokens":4})", 4 },
        { R"({"input_tokens":9223372036854775807,"cache_read_input_tokens":9223372036854775807})",
            std::numeric_limits<qint64>::max() },
    };
    for (const IntCase &c : cases) {
        const QJsonObject record{ { "message"_L1, QJsonObject{ { "usage"_L1, jsonObject(c.json) } } } };
        EXPECT_EQ(recordContextTokens(record), c.expected) << c.json;
    }
    EXPECT_FALSE(recordContextTokens(jsonObject(R"({"message":{"usage":7}})")));
    EXPECT_FALSE(recordContextTokens(jsonObject(R"({"usage":{"input_tokens":5}})")));
}

TEST(TranscriptRecords, RecordMessageIDPrefersTheMessageAndKeepsBlanks)
{
    EXPECT_EQ(recordMessageID(jsonObject(R"({"id":"rec","message":{"id":" msg "}})")), u" msg "_s);
    EXPECT_EQ(recordMessageID(jsonObject(R"({"id":"rec","message":{"id":"  "}})")), u"rec"_s);
    EXPECT_FALSE(recordMessageID(jsonObject(R"({"id":12,"message":{"id":13}})")));
}

TEST(TranscriptRecords, RecordStopReasonIsTrimmedAndLowerCased)
{
    EXPECT_EQ(recordStopReason(jsonObject(R"({"message":{"stop_reason":" END_TURN "}})")), u"end_turn"_s);
    EXPECT_EQ(recordStopReason(jsonObject(R"({"message":{"stop_reason":null}})")), QString());
    EXPECT_EQ(recordStopReason(jsonObject(R"({"stop_reason":"end_turn"})")), QString());
}

TEST(TranscriptRecords, ParseAssistantContentCollectsTextThinkingAndToolUses)
{
    const QJsonObject record = jsonObject(R"({"type":"assistant","message":{"content":[
        {"type":"thinking","thinking":" plan "},
        {"type":"Text","text":" first "},
        {"type":"text","text":"   "},
        {"type":"tool_use","id":"t1","name":"Bash","input":{"command":"  ls -la  "}},
        {"type":"tool_use","input":{"path":" ","file_path":"/a/b.txt"}},
        {"type":"thinking_delta","text":"more"},
        {"type":"image"},
        {"text":"untyped"},
        {"type":"text","text":"second"}]}})");
    const AssistantContent content = parseAssistantContent(record);
    EXPECT_EQ(content.text, u"first\nsecond"_s);
    EXPECT_EQ(content.thinking, u"plan\nmore"_s);
    ASSERT_EQ(content.toolUses.size(), 2);
    EXPECT_EQ(content.toolUses[0], (ParsedToolUse{ u"t1"_s, u"Bash"_s, u"ls -la"_s, std::nullopt }));
    EXPECT_EQ(content.toolUses[1].name, u"Tool"_s);
    EXPECT_EQ(content.toolUses[1].path, u"/a/b.txt"_s);
    EXPECT_EQ(content.toolUses[1].id.size(), 36) << "a random UUID";
    EXPECT_EQ(content.toolUses[1].id, content.toolUses[1].id.toUpper());
}

TEST(TranscriptRecords, ParseAssistantContentFallsBackToTheRecordsContent)
{
    EXPECT_EQ(parseAssistantContent(jsonObject(R"({"content":"  plain  "})")).text, u"plain"_s);
    EXPECT_EQ(
        parseAssistantContent(jsonObject(R"({"message":{},"content":[{"type":"text","text":"x"}]})")).text, u"x"_s);
    // The message's content wins even when it holds nothing.
    EXPECT_EQ(parseAssistantContent(jsonObject(R"({"message":{"content":null},"content":"x"})")).text, QString());
    EXPECT_EQ(
        parseAssistantContent(jsonObject(R"({"message":{"content":[1,{"type":"text","text":"y"}]}})")).text, u"y"_s);
}

TEST(TranscriptRecords, ParseToolResultsReadsOnlyTheMessagesResultBlocks)
{
    const QJsonObject record = jsonObject(R"({"type":"user","message":{"content":[
        {"type":"tool_result","tool_use_id":"t1","content":"  done  ","is_error":true},
        {"type":"tool_result","tool_use_id":5,"content":[{"type":"text","text":"a"},{"type":"text","text":"b"}]},
        {"type":"Tool_Result","content":"case matters"},
        {"type":"tool_result"}]},
        "content":[{"type":"tool_result","content":"top level is ignored"}]})");
    const QList<ParsedToolResult> results = parseToolResults(record);
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0], (ParsedToolResult{ u"t1"_s, u"done"_s, true }));
    EXPECT_EQ(results[1], (ParsedToolResult{ u"5"_s, u"a\nb"_s, false }));
    EXPECT_EQ(results[2], (ParsedToolResult{ std::nullopt, QString(), false }));
}

TEST(TranscriptRecords, TranscriptRecordTextByRecordType)
{
    struct TextCase {
        const char *record;
        QString text;
    };
    const TextCase cases[] = {
        { R"({"type":"user","message":{"content":"  hello  "}})", u"hello"_s },
        { R"({"type":"system","message":{"content":"  "},"content":"fallback"})", u"fallback"_s },
        { R"({"type":"assistant","message":{"content":[{"type":"text","text":"a"},{"type":"tool_use"},
            {"type":"thinking","thinking":"b"}]}})",
            u"a\nb"_s },
        // A mixed list keeps an empty line for an object without text.
        { R"({"type":"user","message":{"content":["x",{"type":"text","text":"a"},{"type":"tool_use"},
            {"type":"text","text":"b"}]}})",
            u"a\n\nb"_s },
        { R"({"type":"progress","data":{"message":"  working  "}})", u"  working  "_s },
        { R"({"type":"progress","data":{"message":"   "}})", QString() },
        { R"({"type":"attachment","message":{"content":"x"}})", QString() },
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(transcriptRecordText(jsonObject(c.record)), c.text) << c.record;
}

TEST(TranscriptRecords, ParseTranscriptTimestampAcceptsInternetDateTimes)
{
    struct TimestampCase {
        const char *text;
        std::optional<qint64> msecs;
    };
    const TimestampCase cases[] = {
        { "2025-01-31T08:15:30.123Z", 1738311330123 },
        { "2025-01-31T08:15:30Z", 1738311330000 },
        { "2025-01-31T08:15:30.1Z", 1738311330100 },
        { "2025-01-31T08:15:30.123456789Z", 1738311330123 },
        { "2025-01-31T10:15:30+02:00", 1738311330000 },
        { "2025-01-31T03:15:30-05:00", 1738311330000 },
        { "2024-02-29T00:00:00Z", 1709164800000 },
        { "0001-01-01T00:00:00Z", -62135596800000 },
        { "2023-02-29T00:00:00Z", std::nullopt },
        { "2025-01-31T08:15:30", std::nullopt },
        { "2025-01-31 08:15:30Z", std::nullopt },
        { "2025-01-31T08:15:30.Z", std::nullopt },
        { "2025-01-31T24:00:00Z", std::nullopt },
        { "2025-01-31T08:15:30Zjunk", std::nullopt },
        { "yesterday", std::nullopt },
        { "", std::nullopt },
    };
    for (const TimestampCase &c : cases) {
        const auto parsed = parseTranscriptTimestamp(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed ? std::optional(parsed->toMSecsSinceEpoch()) : std::nullopt, c.msecs) << c.text;
        EXPECT_EQ(parseTranscriptTimestampMsecs(c.text), c.msecs) << c.text;
    }
    EXPECT_FALSE(parseTranscriptTimestamp(u"2025-01-31T08:15:30Z\u00e9"));
}
