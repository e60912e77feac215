#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Transcript lines shaped as the pinned agent CLIs write them (see tests/fixtures/corpus for whole
// files written by the real CLIs), for tests that need one particular record.
namespace TranscriptFixtures {

using namespace Qt::StringLiterals;

inline QByteArray line(const QJsonObject &record)
{
    return QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
}

// A Claude Code record with the fields every message record carries.
inline QJsonObject claudeRecord(const QString &type, const QString &timestamp, const QString &sessionId = u"S1"_s,
    const QString &cwd = u"/home/dev/projects/app"_s)
{
    QJsonObject record{ { "type"_L1, type }, { "isSidechain"_L1, false }, { "userType"_L1, "external"_L1 },
        { "entrypoint"_L1, "sdk-cli"_L1 } };
    if (!timestamp.isEmpty())
        record.insert("timestamp"_L1, timestamp);
    if (!sessionId.isEmpty())
        record.insert("sessionId"_L1, sessionId);
    if (!cwd.isEmpty())
        record.insert("cwd"_L1, cwd);
    return record;
}

inline QJsonObject claudeUser(const QJsonValue &content, const QString &timestamp, const QString &sessionId = u"S1"_s)
{
    QJsonObject record = claudeRecord(u"user"_s, timestamp, sessionId);
    record.insert("message"_L1, QJsonObject{ { "role"_L1, "user"_L1 }, { "content"_L1, content } });
    return record;
}

inline QJsonObject claudeToolResult(const QString &toolUseId, const QString &content, const QString &timestamp)
{
    return claudeUser(QJsonArray{ QJsonObject{ { "tool_use_id"_L1, toolUseId }, { "type"_L1, "tool_result"_L1 },
                          { "content"_L1, content } } },
        timestamp);
}

inline QJsonObject claudeAssistant(
    const QJsonArray &blocks, const QString &stopReason, const QString &timestamp, const QString &sessionId = u"S1"_s)
{
    QJsonObject record = claudeRecord(u"assistant"_s, timestamp, sessionId);
    QJsonObject message{ { "id"_L1, "msg_1"_L1 }, { "type"_L1, "message"_L1 }, { "role"_L1, "assistant"_L1 },
        { "content"_L1, blocks } };
    message.insert("stop_reason"_L1, stopReason.isEmpty() ? QJsonValue() : QJsonValue(stopReason));
    record.insert("message"_L1, message);
    return record;
}

inline QJsonObject claudeText(
    const QString &text, const QString &stopReason, const QString &timestamp, const QString &sessionId = u"S1"_s)
{
    return claudeAssistant(
        { QJsonObject{ { "type"_L1, "text"_L1 }, { "text"_L1, text } } }, stopReason, timestamp, sessionId);
}

inline QJsonObject claudeToolUse(const QString &id, const QString &name, const QString &timestamp)
{
    return claudeAssistant({ QJsonObject{ { "type"_L1, "tool_use"_L1 }, { "id"_L1, id }, { "name"_L1, name },
                               { "input"_L1, QJsonObject{ { "file_path"_L1, "/home/dev/projects/app/a.txt"_L1 } } } } },
        u"tool_use"_s, timestamp);
}

// A Codex rollout line.
inline QJsonObject codexLine(const QString &type, const QString &timestamp, const QJsonObject &payload)
{
    return { { "timestamp"_L1, timestamp }, { "type"_L1, type }, { "payload"_L1, payload } };
}

inline QJsonObject codexMeta(const QJsonObject &fields, const QString &timestamp = u"2026-01-31T09:00:00.000Z"_s)
{
    QJsonObject payload{ { "originator"_L1, "codex_exec"_L1 }, { "cli_version"_L1, "0.177.3"_L1 },
        { "source"_L1, "exec"_L1 }, { "base_instructions"_L1, QJsonObject{ { "text"_L1, "..."_L1 } } } };
    for (auto it = fields.begin(); it != fields.end(); ++it)
        payload.insert(it.key(), it.value());
    return codexLine(u"session_meta"_s, timestamp, payload);
}

inline QJsonObject codexMessage(
    const QString &role, const QString &text, const QString &timestamp, const QJsonObject &extra = {})
{
    QJsonObject payload{ { "type"_L1, "message"_L1 }, { "role"_L1, role },
        { "content"_L1,
            QJsonArray{ QJsonObject{
                { "type"_L1, role == u"assistant"_s ? "output_text"_L1 : "input_text"_L1 }, { "text"_L1, text } } } } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        payload.insert(it.key(), it.value());
    return codexLine(u"response_item"_s, timestamp, payload);
}

template <class... Records> QByteArray lines(const Records &...records)
{
    return (QByteArray() + ... + line(records));
}

} // namespace TranscriptFixtures
