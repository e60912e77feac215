#include "agents/codex/responses_stream_emitter.h"
#include "json_literal.h"
#include "qt_test_printers.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Bridge = KimiModalResponsesBridge;
using Emitter = Bridge::ResponsesStreamEmitter;

// Chat chunks in, Responses events out: the exact event streams.

namespace {

struct Event {
    QString name;
    QJsonObject data;
};

// An emitter for `request` whose events are parsed back as they are written; each write must be
// exactly one "event:" line, one "data:" line of compact JSON and a blank line.
class Stream
{
public:
    explicit Stream(const char *request = "{}")
        : emitter(
            [this](const QByteArray &bytes) {
                static const QRegularExpression wire(u"^event: ([a-z_.]+)\ndata: ([^\n]+)\n\n$"_s);
                const auto match = wire.match(QString::fromUtf8(bytes));
                if (!match.hasMatch()) {
                    ADD_FAILURE() << "not one event: " << bytes.toStdString();
                    return;
                }
                events.append({ match.captured(1), QJsonDocument::fromJson(match.captured(2).toUtf8()).object() });
            },
            jsonObject(request), Bridge::toolKinds(jsonObject(request)))
    {
        emitter.sendCreated();
    }

    void feed(std::initializer_list<const char *> payloads)
    {
        for (const char *payload : payloads)
            emitter.consume(QByteArrayView(payload));
    }

    QStringList names() const
    {
        QStringList out;
        for (const Event &event : events)
            out.append(event.name);
        return out;
    }

    // The events with their generated ids and times replaced by stable names, in order of first
    // appearance (msg_0, fc_0, ...), so the whole stream can be compared with a literal.
    QJsonArray normalised() const
    {
        static const QRegularExpression generated(
            u"\\b(resp|msg|fc|ctc|call)_[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\b"_s);
        QHash<QString, QString> names;
        QHash<QString, int> counts;
        QJsonArray out;
        for (const Event &event : events) {
            QJsonObject data = event.data;
            QJsonObject response = data.value("response"_L1).toObject();
            if (!response.isEmpty()) {
                EXPECT_GT(response.value("created_at"_L1).toInteger(), 1'600'000'000);
                response.remove("created_at"_L1);
                data.insert("response"_L1, response);
            }
            QString text = QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
            QRegularExpressionMatchIterator it = generated.globalMatch(text);
            while (it.hasNext()) {
                const auto match = it.next();
                if (!names.contains(match.captured(0)))
                    names.insert(
                        match.captured(0), match.captured(1) + u"_"_s + QString::number(counts[match.captured(1)]++));
            }
            for (auto name = names.cbegin(); name != names.cend(); ++name)
                text.replace(name.key(), name.value());
            out.append(QJsonDocument::fromJson(text.toUtf8()).object());
        }
        return out;
    }

    QList<Event> events;
    Emitter emitter;
};

// The response object as the emitter echoes an empty request, with the given members changed.
QString response(const char *members)
{
    return uR"({"id":"resp_0","object":"response","error":null,"incomplete_details":null,"instructions":null,
        "max_output_tokens":null,"model":"moonshotai/Kimi-K3","parallel_tool_calls":false,"previous_response_id":null,
        "reasoning":null,"store":false,"temperature":null,"text":{"format":{"type":"text"}},"tool_choice":"auto",
        "tools":[],"top_p":null,"truncation":"disabled","user":null,"metadata":{},%1})"_s.arg(
        QString::fromUtf8(members));
}

const char *usage0 = R"("usage":{"input_tokens":0,"input_tokens_details":{"cached_tokens":0},"output_tokens":0,
    "output_tokens_details":{"reasoning_tokens":0},"total_tokens":0})";

QJsonArray expectedEvents(const QString &text)
{
    return jsonArray(text.toStdString());
}

} // namespace

TEST(ResponsesStreamEmitter, TextStreamGivesTheExactEvents)
{
    Stream stream;
    stream.feed({ R"({"choices":[{"index":0,"delta":{"role":"assistant","content":"Hel"}}]})",
        R"({"choices":[{"index":0,"delta":{"content":"lo","reasoning_content":"hidden"}}]})",
        R"({"choices":[{"index":0,"delta":{},"finish_reason":"stop"}]})",
        R"({"choices":[],"usage":{"prompt_tokens":12,"completion_tokens":3,"total_tokens":15,
            "prompt_tokens_details":{"cached_tokens":4},"completion_tokens_details":{"reasoning_tokens":1}}})" });
    EXPECT_EQ(stream.emitter.finishReason(), u"stop"_s);
    stream.emitter.finish(Bridge::finishFailureText(stream.emitter.finishReason(), true));

    const QString part = uR"({"type":"output_text","text":"%1","annotations":[],"logprobs":[]})"_s;
    const QString at = uR"("item_id":"msg_0","output_index":0,"content_index":0)"_s;
    const QString message
        = uR"({"id":"msg_0","type":"message","status":"completed","role":"assistant","content":[%1]})"_s.arg(
            part.arg(u"Hello"_s));
    EXPECT_EQ(stream.normalised(),
        expectedEvents(u"["_s
            + uR"({"type":"response.created","sequence_number":0,"response":%1},)"_s.arg(
                response(R"("status":"in_progress","output":[],"usage":null)"))
            + uR"({"type":"response.output_item.added","sequence_number":1,"output_index":0,"item":{"id":"msg_0","type":"message",
                "status":"in_progress","role":"assistant","content":[]}},)"_s
            + uR"({"type":"response.content_part.added","sequence_number":2,%1,"part":%2},)"_s.arg(
                at, part.arg(QString()))
            + uR"({"type":"response.output_text.delta","sequence_number":3,%1,"delta":"Hel","logprobs":[]},)"_s.arg(at)
            + uR"({"type":"response.output_text.delta","sequence_number":4,%1,"delta":"lo","logprobs":[]},)"_s.arg(at)
            + uR"({"type":"response.output_text.done","sequence_number":5,%1,"text":"Hello","logprobs":[]},)"_s.arg(at)
            + uR"({"type":"response.content_part.done","sequence_number":6,%1,"part":%2},)"_s.arg(
                at, part.arg(u"Hello"_s))
            + uR"({"type":"response.output_item.done","sequence_number":7,"output_index":0,"item":%1},)"_s.arg(message)
            + uR"({"type":"response.completed","sequence_number":8,"response":%1})"_s.arg(
                response(QStringLiteral(R"("status":"completed","output":[%1],"usage":{"input_tokens":12,
                    "input_tokens_details":{"cached_tokens":4},"output_tokens":3,"output_tokens_details":{"reasoning_tokens":1},
                    "total_tokens":15})")
                             .arg(message)
                             .toUtf8()
                             .constData()))
            + u"]"_s));
}

TEST(ResponsesStreamEmitter, FunctionCallStreamsItsArguments)
{
    Stream stream;
    stream.feed({ R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"call_up","type":"function",
            "function":{"name":"exec_command","arguments":""}}]}}]})",
        R"({"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"arguments":"{\"cmd\":"}}]}}]})",
        R"({"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"arguments":"\"ls\"}"}}]}}]})",
        R"({"choices":[{"delta":{},"finish_reason":"tool_calls"}]})" });
    stream.emitter.finish(std::nullopt);

    const QString at = uR"("item_id":"fc_0","output_index":0)"_s;
    const QString item = uR"({"id":"fc_0","type":"function_call","status":"completed","call_id":"call_up",
        "name":"exec_command","arguments":"{\"cmd\":\"ls\"}"})"_s;
    EXPECT_EQ(stream.normalised(),
        expectedEvents(u"["_s
            + uR"({"type":"response.created","sequence_number":0,"response":%1},)"_s.arg(
                response(R"("status":"in_progress","output":[],"usage":null)"))
            + uR"({"type":"response.output_item.added","sequence_number":1,"output_index":0,"item":{"id":"fc_0",
                "type":"function_call","status":"in_progress","call_id":"call_up","name":"exec_command","arguments":""}},)"_s
            + uR"({"type":"response.function_call_arguments.delta","sequence_number":2,%1,"delta":"{\"cmd\":"},)"_s.arg(
                at)
            + uR"({"type":"response.function_call_arguments.delta","sequence_number":3,%1,"delta":"\"ls\"}"},)"_s.arg(
                at)
            + uR"({"type":"response.function_call_arguments.done","sequence_number":4,%1,"name":"exec_command",
                "arguments":"{\"cmd\":\"ls\"}"},)"_s.arg(at)
            + uR"({"type":"response.output_item.done","sequence_number":5,"output_index":0,"item":%1},)"_s.arg(item)
            + uR"({"type":"response.completed","sequence_number":6,"response":%1})"_s.arg(
                response(QStringLiteral(R"("status":"completed","output":[%1],%2)")
                             .arg(item, QString::fromUtf8(usage0))
                             .toUtf8()
                             .constData()))
            + u"]"_s));
}

TEST(ResponsesStreamEmitter, CustomToolCallIsSentWholeAtTheEnd)
{
    const char *request = R"({"tools":[{"type":"custom","name":"apply_patch"}],"instructions":"Be careful.",
        "model":"moonshotai/Kimi-K3","max_output_tokens":900,"reasoning":{"effort":"high"},"tool_choice":"auto"})";
    const struct {
        const char *name;
        const char *argumentFragments[2];
        QString input;
    } cases[] = {
        { "WrappedInput", { R"({\"input\":\"*** Begin Patch\\n)", R"(*** End Patch\"})" },
            u"*** Begin Patch\n*** End Patch"_s },
        { "PlainText", { "not ", "json" }, u"not json"_s },
    };
    for (const auto &test : cases) {
        Stream stream(request);
        for (const char *fragment : test.argumentFragments) {
            const QByteArray chunk
                = QByteArray(R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"call_p","function":{"name":)")
                + (fragment == test.argumentFragments[0] ? R"("apply_patch",)" : R"("",)") + R"("arguments":")"
                + fragment + R"("}}]}}]})";
            stream.emitter.consume(chunk);
        }
        EXPECT_EQ(stream.names(), QStringList{ u"response.created"_s }) << test.name << ": nothing while streaming";
        stream.emitter.finish(std::nullopt);

        EXPECT_EQ(stream.names(),
            (QStringList{ u"response.created"_s, u"response.output_item.added"_s,
                u"response.custom_tool_call_input.delta"_s, u"response.custom_tool_call_input.done"_s,
                u"response.output_item.done"_s, u"response.completed"_s }))
            << test.name;
        const QJsonArray events = stream.normalised();
        EXPECT_EQ(events[1].toObject().value("item"_L1).toObject(),
            jsonObject(
                R"({"id":"ctc_0","type":"custom_tool_call","call_id":"call_p","name":"apply_patch","input":""})"))
            << test.name;
        EXPECT_EQ(events[2].toObject().value("delta"_L1).toString(), test.input) << test.name;
        EXPECT_EQ(events[3].toObject().value("input"_L1).toString(), test.input) << test.name;
        const QJsonObject done = events[4].toObject().value("item"_L1).toObject();
        EXPECT_EQ(done.value("input"_L1).toString(), test.input) << test.name;
        EXPECT_FALSE(done.contains("status"_L1)) << test.name;
        const QJsonObject completed = events[5].toObject().value("response"_L1).toObject();
        EXPECT_EQ(completed.value("output"_L1).toArray(), QJsonArray{ done }) << test.name;
        // The request's own members are echoed, not the translated ones.
        for (const char *member : { "instructions", "tools", "tool_choice", "reasoning", "model", "max_output_tokens" })
            EXPECT_EQ(completed.value(QLatin1StringView(member)), jsonObject(request).value(QLatin1StringView(member)))
                << test.name << " " << member;
    }
}

TEST(ResponsesStreamEmitter, ShapesOfReplies)
{
    const QString cutOff = *Bridge::finishFailureText(u"length"_s, true);
    const struct {
        const char *name;
        std::vector<const char *> payloads;
        std::optional<QString> failure;
        QStringList outputTypes; // type of each output item, in order
    } cases[] = {
        { "OnlyDone", {}, std::nullopt, { u"message"_s } },
        { "EmptyContentOpensNoMessage",
            { R"({"choices":[{"delta":{"content":""}}]})",
                R"({"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"name":"a"}}]}}]})" },
            std::nullopt, { u"function_call"_s } },
        { "TextThenCall",
            { R"({"choices":[{"delta":{"content":"x"}}]})",
                R"({"choices":[{"delta":{"tool_calls":[{"index":3,"function":{"name":"a"}}]}}]})" },
            std::nullopt, { u"message"_s, u"function_call"_s } },
        { "CallsWithoutIndexMerge",
            { R"({"choices":[{"delta":{"tool_calls":[{"function":{"name":"a"}}]}}]})",
                R"({"choices":[{"delta":{"tool_calls":[{"function":{"name":"b"}}]}}]})" },
            std::nullopt, { u"function_call"_s } },
        { "LengthFailsWithThePartialText", { R"({"choices":[{"delta":{"content":"par"},"finish_reason":"length"}]})" },
            cutOff, { u"message"_s } },
        { "GarbageIsIgnored", { "not json", "[1]", R"({"choices":"x","usage":null})", R"({"choices":[1]})" },
            std::nullopt, { u"message"_s } },
    };
    for (const auto &test : cases) {
        Stream stream;
        for (const char *payload : test.payloads)
            stream.emitter.consume(QByteArrayView(payload));
        stream.emitter.finish(test.failure);
        ASSERT_EQ(stream.names().last(), test.failure ? u"response.failed"_s : u"response.completed"_s) << test.name;
        const QJsonObject response = stream.events.last().data.value("response"_L1).toObject();
        QStringList types;
        for (const QJsonValue &item : response.value("output"_L1).toArray())
            types.append(item.toObject().value("type"_L1).toString());
        EXPECT_EQ(types, test.outputTypes) << test.name;
        qint64 sequence = 0;
        for (const Event &event : stream.events)
            EXPECT_EQ(event.data.value("sequence_number"_L1).toInteger(), sequence++) << test.name;
        if (test.failure) {
            EXPECT_EQ(response.value("error"_L1).toObject(),
                (QJsonObject{ { "code"_L1, u"kimi_modal_incomplete_turn"_s }, { "message"_L1, *test.failure } }))
                << test.name;
            EXPECT_EQ(
                response.value("output"_L1)[0].toObject().value("content"_L1)[0].toObject().value("text"_L1), u"par"_s)
                << test.name;
        }
    }
}

TEST(ResponsesStreamEmitter, OutputIndicesFollowOpeningOrder)
{
    Stream stream;
    stream.feed({ R"({"choices":[{"delta":{"tool_calls":[{"index":1,"function":{"arguments":"{}"}}]}}]})",
        R"({"choices":[{"delta":{"content":"text"}}]})",
        R"({"choices":[{"delta":{"tool_calls":[{"index":0,"id":"call_b","function":{"name":"b","arguments":"{}"}}]}}]})" });
    stream.emitter.finish(std::nullopt);
    const QJsonArray output
        = stream.normalised().last().toObject().value("response"_L1).toObject().value("output"_L1).toArray();
    ASSERT_EQ(output.size(), 3);
    // The message opened first, then call b; the call whose name never came opens last as "tool".
    EXPECT_EQ(output[0].toObject().value("type"_L1).toString(), u"message"_s);
    EXPECT_EQ(output[1].toObject().value("call_id"_L1).toString(), u"call_b"_s);
    EXPECT_EQ(output[2].toObject().value("name"_L1).toString(), u"tool"_s);
    EXPECT_EQ(output[2].toObject().value("call_id"_L1).toString(), u"call_0"_s);
    EXPECT_EQ(output[2].toObject().value("arguments"_L1).toString(), u"{}"_s);
}

TEST(ResponsesStreamEmitter, UsageTotalsAndTheEndAreFinal)
{
    Stream stream;
    stream.feed({ R"({"choices":[],"usage":{"prompt_tokens":100,"completion_tokens":20}})" });
    stream.emitter.finish(std::nullopt);
    const qsizetype sent = stream.events.size();
    stream.feed({ R"({"choices":[{"delta":{"content":"late"}}]})" });
    stream.emitter.finish(u"again"_s);
    EXPECT_EQ(stream.events.size(), sent) << "nothing after the end";
    EXPECT_EQ(stream.events.last().data.value("response"_L1).toObject().value("usage"_L1).toObject(),
        jsonObject(R"({"input_tokens":100,"input_tokens_details":{"cached_tokens":0},"output_tokens":20,
            "output_tokens_details":{"reasoning_tokens":0},"total_tokens":120})"));
}
