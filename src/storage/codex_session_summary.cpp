#include "storage/codex_session_summary.h"

#include "model/prompt_literals.h"
#include "storage/claude_session_summary.h"
#include "storage/transcript_json.h"
#include "storage/transcript_records.h"
#include "storage/transcript_scan.h"
#include "storage/transcript_text.h"
#include "storage/user_message_cleanup.h"

using namespace Qt::StringLiterals;
using TranscriptJson::SimdJson;
using Element = simdjson::dom::element;

namespace ClaudeStorageService {

namespace {

void moveForward(std::optional<qint64> &date, std::optional<qint64> candidate)
{
    if (candidate && (!date || *date < *candidate))
        date = candidate;
}

std::optional<QString> trimmedString(const std::optional<Element> &value)
{
    std::string_view text;
    if (!value || value->get_string().get(text))
        return std::nullopt;
    QString trimmed = TranscriptScan::toQString(text).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> trimmedMember(const Element &object, QLatin1StringView key)
{
    return trimmedString(SimdJson::member(object, key));
}

void applySessionMeta(const Element &line, CodexSummaryState &state)
{
    const auto payload = TranscriptJson::objectMember<SimdJson>(line, "payload"_L1);
    if (!payload)
        return;
    const auto sessionId = trimmedMember(*payload, "session_id"_L1);
    const auto id = trimmedMember(*payload, "id"_L1);

    std::optional<Element> spawn;
    if (const auto source = TranscriptJson::objectMember<SimdJson>(*payload, "source"_L1)) {
        if (const auto subagent = TranscriptJson::objectMember<SimdJson>(*source, "subagent"_L1))
            spawn = TranscriptJson::objectMember<SimdJson>(*subagent, "thread_spawn"_L1);
    }
    // The payload's own key wins whatever its type; the spawn object only fills
    // in a missing key.
    const auto spawnDetail = [&](QLatin1StringView key) {
        if (auto own = SimdJson::member(*payload, key))
            return trimmedString(own);
        return spawn ? trimmedMember(*spawn, key) : std::nullopt;
    };
    const auto agentPath = spawnDetail("agent_path"_L1);
    const auto agentNickname = spawnDetail("agent_nickname"_L1);
    const auto parentThreadID = spawnDetail("parent_thread_id"_L1);

    const bool claimedSubagent
        = TranscriptScan::stringView(*payload, "thread_source") == std::string_view("subagent") || parentThreadID;
    if (claimedSubagent) {
        state.isSubagent = true;
        if (!spawn && !agentPath && !agentNickname) {
            state.skipFile = true;
            return;
        }
    } else {
        state.isSubagent = spawn.has_value();
    }

    std::optional<QString> candidate;
    if (state.isSubagent) {
        const auto parent = sessionId ? sessionId : parentThreadID;
        if (!parent || !id) {
            state.skipFile = true;
            return;
        }
        state.parentSessionID = parent;
        state.sessionID = id;
        state.threadID = *parent + "::subagent::"_L1 + *id;
        state.agentID = agentPath ? agentPath : id;
        state.agentNickname = agentNickname;
        candidate = id;
    } else {
        candidate = sessionId ? sessionId : id;
    }
    if (candidate) {
        state.sessionID = candidate;
        if (!state.threadID)
            state.threadID = candidate;
    }
    if (const auto cwd = TranscriptScan::stringView(*payload, "cwd"); cwd && !cwd->empty())
        state.workingDirectory = TranscriptScan::toQString(*cwd);
}

void applyResponseItem(const Element &line, std::optional<qint64> timestamp, CodexSummaryState &state)
{
    const auto payload = TranscriptJson::objectMember<SimdJson>(line, "payload"_L1);
    if (!payload || TranscriptScan::stringView(*payload, "type") != std::string_view("message"))
        return;
    const auto role = TranscriptScan::stringView(*payload, "role");
    if (!role)
        return;
    const bool isUser = *role == "user";
    if (!isUser && *role != "assistant")
        return;

    QString text = TranscriptJson::codexMessageText<SimdJson>(*payload);
    if (isUser) {
        if (isInjectedContextMessage(text))
            return;
        if (const qsizetype handoff = text.lastIndexOf(PromptLiterals::handoffClose); handoff >= 0) {
            QString after = text.mid(handoff + PromptLiterals::handoffClose.size()).trimmed();
            if (!after.isEmpty())
                text = std::move(after);
        }
    }
    if (text.isEmpty())
        return;

    ++state.messageCount;
    if (isUser) {
        moveForward(state.lastUserMessageAt, timestamp);
        const QString body = splitAttachedFiles(userMessageDisplayText(text)).body.trimmed();
        if (!body.isEmpty()) {
            if (!state.firstUserText)
                state.firstUserText = body;
            state.latestUserPreview = TranscriptText::previewForm(body);
            moveForward(state.lastMessageAt, timestamp);
        }
        state.latestAssistantPreview.clear();
        return;
    }
    if (TranscriptScan::stringView(*payload, "phase") == std::string_view("commentary"))
        return;
    QString preview = TranscriptText::previewForm(text);
    if (preview.isEmpty())
        return;
    state.latestAssistantPreview = std::move(preview);
    moveForward(state.lastMessageAt, timestamp);
}

void applyLine(const Element &line, CodexSummaryState &state)
{
    const auto type = TranscriptScan::stringView(line, "type");
    if (!type)
        return;
    std::optional<qint64> timestamp;
    if (const auto text = TranscriptScan::stringView(line, "timestamp"); text && !text->empty()) {
        timestamp = parseTranscriptTimestampMsecs(*text);
        moveForward(state.latestTimestamp, timestamp);
    }
    if (*type == "session_meta")
        applySessionMeta(line, state);
    else if (*type == "response_item")
        applyResponseItem(line, timestamp, state);
}

QDateTime utcDate(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace

void applyCodexSummaryLine(QByteArrayView line, CodexSummaryState &state)
{
    simdjson::dom::parser parser;
    if (const auto record = TranscriptScan::parseObject(parser, line, false))
        applyLine(*record, state);
}

QString codexThreadTitle(const CodexSummaryState &state, const QString &fallbackTitle)
{
    if (state.agentNickname)
        return *state.agentNickname;
    if (state.firstUserText) {
        QString title = shortThreadTitle(*state.firstUserText);
        if (!title.isEmpty())
            return title;
    }
    return fallbackTitle;
}

QString codexMessageText(const QJsonObject &payload)
{
    return TranscriptJson::codexMessageText<TranscriptJson::QtJson>(QJsonValue(payload));
}

std::optional<ClaudeThreadSummary> summarizeCodexRolloutFile(const QString &path)
{
    CodexSummaryState state;
    const bool opened = TranscriptScan::forEachRecord(path, [&](const Element &line) {
        applyLine(line, state);
        return !state.skipFile;
    });
    if (!opened || state.skipFile || !state.sessionID || !state.threadID || state.messageCount <= 0)
        return std::nullopt;

    const qint64 modifiedAt = state.latestTimestamp.or_else([&] { return TranscriptScan::fileModifiedMsecs(path); })
                                  .value_or(QDateTime::currentMSecsSinceEpoch());
    ClaudeThreadSummary summary;
    summary.id = *state.threadID;
    summary.sessionID = *state.sessionID;
    summary.transcriptPath = path;
    summary.projectPath = state.workingDirectory.value_or(u"Codex"_s);
    summary.title = codexThreadTitle(state, u"Codex session "_s + TranscriptText::leftCharacters(*state.sessionID, 8));
    summary.preview = state.firstUserText.value_or(QString());
    summary.latestUserPreview = state.latestUserPreview.value_or(summary.preview);
    summary.latestAssistantPreview = state.latestAssistantPreview;
    summary.modifiedAt = utcDate(modifiedAt);
    summary.lastUserMessageAt = utcDate(state.lastUserMessageAt.value_or(modifiedAt));
    summary.lastMessageAt
        = utcDate(state.lastMessageAt.or_else([&] { return state.lastUserMessageAt; }).value_or(modifiedAt));
    summary.messageCount = state.messageCount;
    summary.kind = state.isSubagent ? ClaudeThreadKind::Subagent : ClaudeThreadKind::Primary;
    summary.parentSessionID = state.parentSessionID;
    summary.agentID = state.agentID;
    summary.provider = AIProvider::Codex;
    return summary;
}

} // namespace ClaudeStorageService
