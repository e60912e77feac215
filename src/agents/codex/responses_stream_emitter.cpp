#include "agents/codex/responses_stream_emitter.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using Emitter = KimiModalResponsesBridge::ResponsesStreamEmitter;

namespace {

QString generatedID(QLatin1StringView prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// A JSON number as a whole number, truncated and held within qint64; anything else counts as 0.
qint64 wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    constexpr double limit = 9.2e18;
    return static_cast<qint64>(std::trunc(std::clamp(value.toDouble(), -limit, limit)));
}

qint64 saturatingSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

QJsonObject outputTextPart(const QString &text)
{
    return { { "type"_L1, u"output_text"_s }, { "text"_L1, text }, { "annotations"_L1, QJsonArray() },
        { "logprobs"_L1, QJsonArray() } };
}

// The text of a custom tool's call: the "input" string the model was asked to wrap it in, else the
// arguments as they came (plain text or broken JSON).
QString customToolInput(const QString &arguments)
{
    const QJsonDocument document = QJsonDocument::fromJson(arguments.toUtf8());
    if (const QJsonValue input = document.object().value("input"_L1); document.isObject() && input.isString())
        return input.toString();
    return arguments;
}

QJsonValue requestMember(const QJsonObject &request, QLatin1StringView key, const QJsonValue &fallback)
{
    return request.contains(key) ? request.value(key) : fallback;
}

} // namespace

Emitter::ResponsesStreamEmitter(Writer write, QJsonObject request, QHash<QString, ToolKind> toolKinds)
    : m_write(std::move(write))
    , m_request(std::move(request))
    , m_toolKinds(std::move(toolKinds))
    , m_responseID(generatedID("resp_"_L1))
    , m_createdAt(QDateTime::currentSecsSinceEpoch())
{ }

QJsonObject Emitter::responseObject(const QString &status, const QJsonArray &output, const QJsonValue &usage,
    const std::optional<QString> &failure) const
{
    QJsonValue error = QJsonValue::Null;
    if (failure)
        error = QJsonObject{ { "code"_L1, u"kimi_modal_incomplete_turn"_s }, { "message"_L1, *failure } };
    return {
        { "id"_L1, m_responseID },
        { "object"_L1, u"response"_s },
        { "created_at"_L1, m_createdAt },
        { "status"_L1, status },
        { "error"_L1, error },
        { "incomplete_details"_L1, QJsonValue::Null },
        { "instructions"_L1, requestMember(m_request, "instructions"_L1, QJsonValue::Null) },
        { "max_output_tokens"_L1, requestMember(m_request, "max_output_tokens"_L1, QJsonValue::Null) },
        { "model"_L1, requestMember(m_request, "model"_L1, u"moonshotai/Kimi-K3"_s) },
        { "output"_L1, output },
        { "parallel_tool_calls"_L1, false },
        { "previous_response_id"_L1, QJsonValue::Null },
        { "reasoning"_L1, requestMember(m_request, "reasoning"_L1, QJsonValue::Null) },
        { "store"_L1, false },
        { "temperature"_L1, QJsonValue::Null },
        { "text"_L1, QJsonObject{ { "format"_L1, QJsonObject{ { "type"_L1, u"text"_s } } } } },
        { "tool_choice"_L1, requestMember(m_request, "tool_choice"_L1, u"auto"_s) },
        { "tools"_L1, requestMember(m_request, "tools"_L1, QJsonArray()) },
        { "top_p"_L1, QJsonValue::Null },
        { "truncation"_L1, u"disabled"_s },
        { "usage"_L1, usage.isUndefined() ? QJsonValue(QJsonValue::Null) : usage },
        { "user"_L1, QJsonValue::Null },
        { "metadata"_L1, QJsonObject() },
    };
}

void Emitter::send(const QString &event, QJsonObject payload)
{
    payload.insert("type"_L1, event);
    payload.insert("sequence_number"_L1, m_sequenceNumber++);
    m_write("event: " + event.toUtf8() + "\ndata: " + QJsonDocument(payload).toJson(QJsonDocument::Compact) + "\n\n");
}

void Emitter::sendCreated()
{
    send(u"response.created"_s,
        { { "response"_L1, responseObject(u"in_progress"_s, {}, QJsonValue::Null, std::nullopt) } });
}

void Emitter::consume(QByteArrayView payload)
{
    if (m_didFinish)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray());
    if (!document.isObject())
        return;
    const QJsonObject chunk = document.object();
    if (const QJsonValue usage = chunk.value("usage"_L1); usage.isObject())
        m_usage = usage.toObject();

    const QJsonArray choices = chunk.value("choices"_L1).toArray();
    if (!std::all_of(choices.begin(), choices.end(), [](const QJsonValue &choice) { return choice.isObject(); }))
        return;
    for (const QJsonValue &element : choices) {
        const QJsonObject choice = element.toObject();
        if (const auto reason = KimiModalResponsesBridge::nonEmptyText(choice.value("finish_reason"_L1)))
            m_finishReason = *reason;
        const QJsonValue delta = choice.value("delta"_L1);
        if (!delta.isObject())
            continue;
        if (const QJsonValue content = delta.toObject().value("content"_L1);
            content.isString() && !content.toString().isEmpty())
            appendText(content.toString());
        const QJsonArray toolCalls = delta.toObject().value("tool_calls"_L1).toArray();
        if (std::all_of(toolCalls.begin(), toolCalls.end(), [](const QJsonValue &call) { return call.isObject(); })) {
            for (const QJsonValue &call : toolCalls)
                applyToolCallDelta(call.toObject());
        }
    }
}

void Emitter::finish(const std::optional<QString> &failure)
{
    if (m_didFinish)
        return;
    m_didFinish = true;
    // A reply without text or calls still carries one (empty) message.
    if (!m_message && m_toolOrder.isEmpty())
        openMessageIfNeeded();
    closeMessage();
    for (const int index : std::as_const(m_toolOrder))
        closeToolCall(index);

    std::stable_sort(m_completedItems.begin(), m_completedItems.end(),
        [](const CompletedItem &a, const CompletedItem &b) { return a.outputIndex < b.outputIndex; });
    QJsonArray output;
    for (const CompletedItem &completed : std::as_const(m_completedItems))
        output.append(completed.item);
    const QString status = failure ? u"failed"_s : u"completed"_s;
    send(u"response."_s + status, { { "response"_L1, responseObject(status, output, responsesUsage(), failure) } });
}

bool Emitter::isCustom(const QString &name) const
{
    return m_toolKinds.value(name, ToolKind::Function) == ToolKind::Custom;
}

void Emitter::appendText(const QString &text)
{
    openMessageIfNeeded();
    m_message->text += text;
    send(u"response.output_text.delta"_s,
        { { "item_id"_L1, m_message->id }, { "output_index"_L1, m_message->outputIndex }, { "content_index"_L1, 0 },
            { "delta"_L1, text }, { "logprobs"_L1, QJsonArray() } });
}

void Emitter::openMessageIfNeeded()
{
    if (m_message)
        return;
    m_message = MessageState{ generatedID("msg_"_L1), m_nextOutputIndex++, {} };
    send(u"response.output_item.added"_s,
        { { "output_index"_L1, m_message->outputIndex },
            { "item"_L1,
                QJsonObject{ { "id"_L1, m_message->id }, { "type"_L1, u"message"_s }, { "status"_L1, u"in_progress"_s },
                    { "role"_L1, u"assistant"_s }, { "content"_L1, QJsonArray() } } } });
    send(u"response.content_part.added"_s,
        { { "item_id"_L1, m_message->id }, { "output_index"_L1, m_message->outputIndex }, { "content_index"_L1, 0 },
            { "part"_L1, outputTextPart({}) } });
}

void Emitter::closeMessage()
{
    if (!m_message)
        return;
    const MessageState message = std::move(*m_message);
    m_message.reset();
    const QJsonObject at{ { "item_id"_L1, message.id }, { "output_index"_L1, message.outputIndex },
        { "content_index"_L1, 0 } };
    QJsonObject done = at;
    done.insert("text"_L1, message.text);
    done.insert("logprobs"_L1, QJsonArray());
    send(u"response.output_text.done"_s, done);
    QJsonObject partDone = at;
    partDone.insert("part"_L1, outputTextPart(message.text));
    send(u"response.content_part.done"_s, partDone);
    const QJsonObject item{ { "id"_L1, message.id }, { "type"_L1, u"message"_s }, { "status"_L1, u"completed"_s },
        { "role"_L1, u"assistant"_s }, { "content"_L1, QJsonArray{ outputTextPart(message.text) } } };
    send(u"response.output_item.done"_s, { { "output_index"_L1, message.outputIndex }, { "item"_L1, item } });
    m_completedItems.append({ message.outputIndex, item });
}

void Emitter::applyToolCallDelta(const QJsonObject &delta)
{
    const int index = static_cast<int>(std::clamp<qint64>(
        wholeNumber(delta.value("index"_L1)), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    ToolCallState state = m_toolsByIndex.value(index, ToolCallState{ index, {}, {}, {}, {}, {}, false, false });
    if (!m_toolOrder.contains(index))
        m_toolOrder.append(index);
    if (const QJsonValue id = delta.value("id"_L1); id.isString() && !id.toString().isEmpty())
        state.callID = id.toString();
    if (const QJsonValue function = delta.value("function"_L1); function.isObject()) {
        const QJsonObject parts = function.toObject();
        if (const QJsonValue name = parts.value("name"_L1); name.isString())
            state.name += name.toString();
        if (const QJsonValue arguments = parts.value("arguments"_L1); arguments.isString()) {
            const QString fragment = arguments.toString();
            state.arguments += fragment;
            if (!isCustom(state.name)) {
                openFunctionCallIfNeeded(state);
                if (state.opened && !fragment.isEmpty() && state.itemID && state.outputIndex)
                    send(u"response.function_call_arguments.delta"_s,
                        { { "item_id"_L1, *state.itemID }, { "output_index"_L1, *state.outputIndex },
                            { "delta"_L1, fragment } });
            }
        }
    }
    if (!isCustom(state.name))
        openFunctionCallIfNeeded(state);
    m_toolsByIndex.insert(index, state);
}

void Emitter::openFunctionCallIfNeeded(ToolCallState &state)
{
    if (state.opened || state.name.isEmpty())
        return;
    if (state.callID.isEmpty())
        state.callID = generatedID("call_"_L1);
    state.opened = true;
    state.itemID = generatedID("fc_"_L1);
    state.outputIndex = m_nextOutputIndex++;
    send(u"response.output_item.added"_s,
        { { "output_index"_L1, *state.outputIndex },
            { "item"_L1,
                QJsonObject{ { "id"_L1, *state.itemID }, { "type"_L1, u"function_call"_s },
                    { "status"_L1, u"in_progress"_s }, { "call_id"_L1, state.callID }, { "name"_L1, state.name },
                    { "arguments"_L1, QString() } } } });
}

void Emitter::closeToolCall(int index)
{
    const auto found = m_toolsByIndex.find(index);
    if (found == m_toolsByIndex.end() || found->closed)
        return;
    ToolCallState &state = *found;
    state.closed = true;
    if (state.callID.isEmpty())
        state.callID = generatedID("call_"_L1);
    if (state.name.isEmpty())
        state.name = u"tool"_s;
    if (isCustom(state.name))
        emitCustomToolCall(state);
    else
        finishFunctionCall(state);
}

void Emitter::finishFunctionCall(ToolCallState &state)
{
    openFunctionCallIfNeeded(state);
    if (!state.itemID || !state.outputIndex)
        return;
    send(u"response.function_call_arguments.done"_s,
        { { "item_id"_L1, *state.itemID }, { "output_index"_L1, *state.outputIndex }, { "name"_L1, state.name },
            { "arguments"_L1, state.arguments } });
    const QJsonObject item{ { "id"_L1, *state.itemID }, { "type"_L1, u"function_call"_s },
        { "status"_L1, u"completed"_s }, { "call_id"_L1, state.callID }, { "name"_L1, state.name },
        { "arguments"_L1, state.arguments } };
    send(u"response.output_item.done"_s, { { "output_index"_L1, *state.outputIndex }, { "item"_L1, item } });
    m_completedItems.append({ *state.outputIndex, item });
}

void Emitter::emitCustomToolCall(ToolCallState &state)
{
    const QString input = customToolInput(state.arguments);
    state.itemID = generatedID("ctc_"_L1);
    state.outputIndex = m_nextOutputIndex++;
    state.opened = true;
    const QJsonObject at{ { "item_id"_L1, *state.itemID }, { "output_index"_L1, *state.outputIndex } };
    const QJsonObject opened{ { "id"_L1, *state.itemID }, { "type"_L1, u"custom_tool_call"_s },
        { "call_id"_L1, state.callID }, { "name"_L1, state.name }, { "input"_L1, QString() } };
    send(u"response.output_item.added"_s, { { "output_index"_L1, *state.outputIndex }, { "item"_L1, opened } });
    if (!input.isEmpty()) {
        QJsonObject delta = at;
        delta.insert("delta"_L1, input);
        send(u"response.custom_tool_call_input.delta"_s, delta);
    }
    QJsonObject done = at;
    done.insert("input"_L1, input);
    send(u"response.custom_tool_call_input.done"_s, done);
    QJsonObject item = opened;
    item.insert("input"_L1, input);
    send(u"response.output_item.done"_s, { { "output_index"_L1, *state.outputIndex }, { "item"_L1, item } });
    m_completedItems.append({ *state.outputIndex, item });
}

QJsonObject Emitter::responsesUsage() const
{
    const QJsonObject usage = m_usage.value_or(QJsonObject());
    const qint64 input = wholeNumber(usage.value("prompt_tokens"_L1));
    const qint64 output = wholeNumber(usage.value("completion_tokens"_L1));
    const QJsonValue total = usage.value("total_tokens"_L1);
    return {
        { "input_tokens"_L1, input },
        { "input_tokens_details"_L1,
            QJsonObject{ { "cached_tokens"_L1,
                wholeNumber(usage.value("prompt_tokens_details"_L1).toObject().value("cached_tokens"_L1)) } } },
        { "output_tokens"_L1, output },
        { "output_tokens_details"_L1,
            QJsonObject{ { "reasoning_tokens"_L1,
                wholeNumber(usage.value("completion_tokens_details"_L1).toObject().value("reasoning_tokens"_L1)) } } },
        { "total_tokens"_L1, total.isDouble() ? wholeNumber(total) : saturatingSum(input, output) },
    };
}
