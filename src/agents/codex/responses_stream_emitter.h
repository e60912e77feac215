#pragma once

#include "agents/codex/kimi_modal_responses_bridge.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Turns the hosted model's chat-completions stream for one forwarded request into the Responses
// events Codex reads: one assistant message item for the text, one function-call item per tool
// call (custom tools' calls are held back and sent whole, their "input" unwrapped, at the end), and
// a closing "response.completed" or "response.failed" with the usage. Every event carries a running
// sequence number and goes out as one server-sent event. Reasoning text is not passed on.
//
// One emitter per request, used by one thread, strictly in order: sendCreated(), consume() per
// upstream payload, finish() once.
class KimiModalResponsesBridge::ResponsesStreamEmitter
{
public:
    // Takes each event's bytes, in order.
    using Writer = std::function<void(const QByteArray &bytes)>;

    ResponsesStreamEmitter(Writer write, QJsonObject request, QHash<QString, ToolKind> toolKinds);

    // The "response" object of the opening and closing events; echoes the request's own members.
    // A failure gives "error" {"code": "kimi_modal_incomplete_turn", "message": ...}.
    QJsonObject responseObject(const QString &status, const QJsonArray &output, const QJsonValue &usage,
        const std::optional<QString> &failure) const;
    // Writes one event: the payload with "type" and "sequence_number" added, as "event:" and
    // "data:" lines and a blank line.
    void send(const QString &event, QJsonObject payload);
    // "response.created", in progress and without output.
    void sendCreated();
    // One upstream data payload (never "[DONE]"); anything that is not a JSON object is ignored.
    void consume(QByteArrayView payload);
    // Closes the open items and ends the response: completed without a failure text, failed with
    // one. Later calls, and payloads after it, do nothing.
    void finish(const std::optional<QString> &failure);

    // The last non-blank finish_reason the upstream sent.
    const std::optional<QString> &finishReason() const { return m_finishReason; }
    const QString &responseID() const { return m_responseID; }

private:
    struct MessageState {
        QString id;
        int outputIndex = 0;
        QString text;
    };
    struct ToolCallState {
        int chatIndex = 0;
        QString callID;
        QString name;
        QString arguments;
        std::optional<int> outputIndex;
        std::optional<QString> itemID;
        bool opened = false;
        bool closed = false;
    };
    struct CompletedItem {
        int outputIndex = 0;
        QJsonObject item;
    };

    bool isCustom(const QString &name) const;
    void appendText(const QString &text);
    void openMessageIfNeeded();
    void closeMessage();
    void applyToolCallDelta(const QJsonObject &delta);
    void openFunctionCallIfNeeded(ToolCallState &state);
    void closeToolCall(int index);
    void finishFunctionCall(ToolCallState &state);
    void emitCustomToolCall(ToolCallState &state);
    QJsonObject responsesUsage() const;

    Writer m_write;
    QJsonObject m_request;
    QHash<QString, ToolKind> m_toolKinds;
    QString m_responseID;
    qint64 m_createdAt = 0;
    qint64 m_sequenceNumber = 0;
    int m_nextOutputIndex = 0;
    std::optional<MessageState> m_message;
    QHash<int, ToolCallState> m_toolsByIndex;
    QList<int> m_toolOrder;
    QList<CompletedItem> m_completedItems;
    std::optional<QJsonObject> m_usage;
    bool m_didFinish = false;
    std::optional<QString> m_finishReason;
};
