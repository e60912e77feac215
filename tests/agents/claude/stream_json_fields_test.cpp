#include "agents/claude/detail/stream_json_fields.h"
#include "json/json_access.h"
#include "json_literal.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ClaudeCLIService;

TEST(StreamJsonFields, ContentTextJoinsTextBlocksAndSkipsTools)
{
    const QJsonValue blocks = jsonValue(R"([{"type":"text","text":" a "},{"type":"tool_use","name":"Read"},
                                       {"type":"thinking","thinking":"hm"},{"type":"text","text":"b"}])");
    EXPECT_EQ(contentText(blocks, false), u"a\nb"_s);
    EXPECT_EQ(contentText(blocks, true), u" a b"_s);

    const QJsonValue blank = jsonValue(R"({"type":"text","text":"   "})");
    EXPECT_EQ(contentText(blank, false), std::nullopt);
    EXPECT_EQ(contentText(blank, true), u"   "_s);

    EXPECT_EQ(contentText(jsonValue(R"({"message":{"content":"inner"},"text":"outer"})"), false), u"inner"_s);
    EXPECT_EQ(contentText(jsonValue(R"({"message":null,"text":"outer"})"), false), std::nullopt);
    EXPECT_EQ(
        contentText(jsonValue(R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"x "}})"), true),
        u"x "_s);
    EXPECT_EQ(contentText(jsonValue(R"({"completion":"","output_text":" out "})"), false), u"out"_s);
    EXPECT_EQ(contentText(jsonValue("42"), false), std::nullopt);
    EXPECT_EQ(contentText(QJsonValue(QJsonValue::Undefined), false), std::nullopt);
}

TEST(StreamJsonFields, FirstStringPrefersTheObjectsOwnKeys)
{
    EXPECT_EQ(firstString(jsonValue(R"({"id":"  ","input":{"id":" nested "}})"), { "id"_L1 }), u"nested"_s);
    EXPECT_EQ(
        firstString(jsonValue(R"({"x":{"session_id":"deep"},"sessionId":"own"})"), { "session_id"_L1, "sessionId"_L1 }),
        u"own"_s);
    EXPECT_EQ(firstString(jsonValue(R"([{"a":1},{"name":"second"}])"), { "name"_L1 }), u"second"_s);
    EXPECT_EQ(firstString(jsonValue(R"({"name":7})"), { "name"_L1 }), std::nullopt);
}

TEST(StreamJsonFields, StreamedDeltasByKind)
{
    struct Case {
        const char *line;
        std::optional<QString> reasoning;
        std::optional<QString> assistant;
    };
    const QList<Case> cases{
        { R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":" hi "}}})",
            std::nullopt, u" hi "_s },
        { R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"thinking_delta","thinking":"hmm "}}})",
            u"hmm "_s, std::nullopt },
        { R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"input_json_delta","partial_json":"{"}}})",
            std::nullopt, std::nullopt },
        { R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"signature_delta","text":"sig"}}})",
            std::nullopt, std::nullopt },
        { R"({"type":"thinking","content":"step "})", u"step "_s, std::nullopt },
        { R"({"type":"content_block_delta","delta":{"type":"text_delta","text":"piece"}})", std::nullopt, u"piece"_s },
        { R"({"type":"assistant","message":{"content":[{"type":"text","text":"whole"}]}})", std::nullopt,
            std::nullopt },
    };
    for (const Case &test : cases) {
        const QJsonObject line = jsonObject(test.line);
        const QString type = line.value("type"_L1).toString();
        EXPECT_EQ(reasoningDeltaText(type, line), test.reasoning) << test.line;
        EXPECT_EQ(assistantDeltaText(type, line), test.assistant) << test.line;
    }
}

TEST(StreamJsonFields, AssistantSnapshotIsTheTrimmedTextBlocks)
{
    const QJsonObject line = jsonObject(R"({"type":"assistant","message":{"content":[
        {"type":"thinking","thinking":"t"},{"type":"text","text":"  answer \n"},{"type":"tool_use","name":"Bash"}]}})");
    EXPECT_EQ(assistantSnapshotText(u"assistant"_s, line), u"answer"_s);
    EXPECT_EQ(assistantSnapshotText(u"user"_s, line), std::nullopt);
    EXPECT_EQ(assistantSnapshotText(u"result"_s, jsonObject(R"({"completion":" done "})")), u"done"_s);
}

TEST(StreamJsonFields, ResultTextAndMessageID)
{
    EXPECT_EQ(extractResultText(jsonObject(R"({"result":" final "})")), u"final"_s);
    EXPECT_EQ(extractResultText(jsonObject(R"({"result":{"code":5}})")), uR"({"code":5})"_s);
    EXPECT_EQ(extractResultText(jsonObject(R"({"result":"","text":"fallback"})")), u"fallback"_s);
    EXPECT_EQ(extractResultText(jsonObject(R"({"output_text":"out","text":"text"})")), u"out"_s);
    EXPECT_EQ(extractResultText(jsonObject(R"({"text":"text"})")), u"text"_s);

    EXPECT_EQ(extractAssistantMessageID(jsonObject(R"({"message":{"id":" msg_1 "}})")), u"msg_1"_s);
    EXPECT_EQ(extractAssistantMessageID(jsonObject(R"({"message":{"id":" "},"x":{"message_id":"m2"}})")), u"m2"_s);
    EXPECT_EQ(extractAssistantMessageID(jsonObject(R"({"type":"system"})")), std::nullopt);
}

TEST(StreamJsonFields, ErrorTextOfEachValueKind)
{
    EXPECT_EQ(errorText(jsonValue("529")), u"529"_s);
    EXPECT_EQ(errorText(jsonValue("1.5")), u"1.5"_s);
    EXPECT_EQ(errorText(jsonValue("true")), u"1"_s);
    EXPECT_EQ(errorText(jsonValue(R"({"type":"overloaded"})")), uR"({"type":"overloaded"})"_s);
    EXPECT_EQ(errorText(jsonValue(R"(["a"])")), uR"(["a"])"_s);
    EXPECT_EQ(errorText(jsonValue(R"("  ")")), std::nullopt);
    EXPECT_EQ(errorText(jsonValue("null")), std::nullopt);
}

TEST(StreamJsonFields, EventSummaryByType)
{
    const QString longMessage = QString(200, u'x');
    struct Case {
        QJsonObject line;
        QString summary;
    };
    const QList<Case> cases{
        { jsonObject(R"({"type":"result"})"), u"Summarizing response"_s },
        { jsonObject(R"({"type":"message_stop"})"), u"Summarizing response"_s },
        { jsonObject(R"({"type":"error","error":{"type":"overloaded"}})"), uR"({"type":"overloaded"})"_s },
        { jsonObject(R"({"type":"error","message":"boom"})"), u"boom"_s },
        { jsonObject(R"({"type":"error"})"), u"Error"_s },
        { jsonObject(R"({"type":"system","message":"ignored"})"), u"Thinking"_s },
        { jsonObject(R"({"type":"custom","message":{"k":"v"}})"), uR"({"k":"v"})"_s },
        { QJsonObject{ { u"type"_s, u"custom"_s }, { u"message"_s, longMessage } }, QString(180, u'x') },
        { jsonObject(R"({"type":"custom"})"), u"Thinking"_s },
    };
    for (const Case &test : cases)
        EXPECT_EQ(eventSummary(test.line), test.summary) << QJsonDocument(test.line).toJson().constData();
}

TEST(StreamJsonFields, FileEditOfAToolResult)
{
    struct Case {
        const char *name;
        const char *line;
        std::optional<StreamFileEdit> edit;
    };
    const QList<Case> cases{
        { "StructuredPatchCountsLines",
            R"({"toolUseResult":{"filePath":"/p/a.txt","structuredPatch":[{"lines":[" same","+new","+new2","-old"]},
            {"lines":"not a list"}]}})",
            StreamFileEdit{ u"/p/a.txt"_s, 2, 1, std::nullopt } },
        { "StreamJsonSpellingOfTheKey",
            R"({"tool_use_result":{"type":"create","filePath":"/p/h.txt","content":"hi","structuredPatch":[]}})",
            StreamFileEdit{ u"/p/h.txt"_s, 1, 0, u"hi"_s } },
        { "ContextOnlyPatchFallsBackToTheContent",
            R"({"toolUseResult":{"file_path":"/p/b","structured_patch":[{"lines":[" a"]}],"newString":"x\ny\n"}})",
            StreamFileEdit{ u"/p/b"_s, 2, 0, u"x\ny\n"_s } },
        { "BlankPath", R"({"toolUseResult":{"filePath":"  ","content":"x"}})", std::nullopt },
        { "EmptyContent", R"({"toolUseResult":{"filePath":"/p/c","content":""}})", std::nullopt },
        { "NotAnObject", R"({"toolUseResult":"text"})", std::nullopt },
    };
    for (const Case &test : cases)
        EXPECT_EQ(fileEditFromToolUseResult(jsonObject(test.line)), test.edit) << test.name;
}
