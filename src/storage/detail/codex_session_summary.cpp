#include "storage/detail/codex_session_summary.h"

#include "model/prompt_literals.h"
#include "model/visible_characters.h"
#include "storage/detail/claude_session_summary.h"
#include "storage/detail/session_summary_fields.h"
#include "storage/detail/transcript_json.h"
#include "storage/detail/transcript_records.h"
#include "storage/detail/transcript_scan.h"
#include "storage/detail/transcript_text.h"
#include "storage/user_message_cleanup.h"

using namespace Qt::StringLiterals;
using SessionSummaryFields::moveForward;
using TranscriptJson::SimdJson;
using Element = simdjson::dom::element;
using TranscriptScan::PaddedText;
using TranscriptScan::Scanner;

namespace ClaudeStorageService {

namespace {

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

// The string value of a member of a parsed object.
std::optional<std::string_view> stringMember(const Element &object, std::string_view key)
{
    std::string_view text;
    if (object.at_key(key).get_string().get(text))
        return std::nullopt;
    return text;
}

void applySessionMeta(Scanner &scanner, PaddedText rawPayload, CodexSummaryState &state)
{
    const auto payload = scanner.parse(rawPayload);
    if (!payload || !payload->is_object())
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
        = stringMember(*payload, "thread_source") == std::string_view("subagent") || parentThreadID;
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
    if (const auto cwd = stringMember(*payload, "cwd"); cwd && !cwd->empty())
        state.workingDirectory = TranscriptScan::toQString(*cwd);
}

// A "response_item" line: counted when its payload is a user or assistant message. The payload is
// walked on demand, so tool calls, their output and reasoning are stepped over unread.
void applyResponseItem(
    Scanner &scanner, PaddedText rawPayload, std::optional<qint64> timestamp, CodexSummaryState &state)
{
    enum class Role { None, User, Assistant, Other };
    bool isMessage = false, commentary = false;
    Role role = Role::None;
    std::optional<PaddedText> rawContent;
    scanner.forEachMember(rawPayload, [&](std::string_view key, simdjson::ondemand::value value) {
        if (key == "type") {
            isMessage = TranscriptScan::stringValue(value) == "message";
        } else if (key == "role") {
            const auto text = TranscriptScan::stringValue(value);
            role = !text               ? Role::None
                : *text == "user"      ? Role::User
                : *text == "assistant" ? Role::Assistant
                                       : Role::Other;
        } else if (key == "phase") {
            commentary = TranscriptScan::stringValue(value) == "commentary";
        } else if (key == "content") {
            rawContent = TranscriptScan::rawValue(value);
        }
        return true;
    });
    if (!isMessage || role == Role::None || role == Role::Other)
        return;
    const bool isUser = role == Role::User;

    const auto content = rawContent ? scanner.parse(*rawContent) : std::nullopt;
    QString text = content ? TranscriptJson::codexContentText<SimdJson>(*content) : QString();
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
    if (commentary)
        return;
    QString preview = TranscriptText::previewForm(text);
    if (preview.isEmpty())
        return;
    state.latestAssistantPreview = std::move(preview);
    moveForward(state.lastMessageAt, timestamp);
}

void applyLine(Scanner &scanner, PaddedText line, CodexSummaryState &state)
{
    enum class Type { None, SessionMeta, ResponseItem, Other };
    Type type = Type::None;
    std::optional<qint64> timestamp;
    std::optional<PaddedText> payload;
    bool seenTimestamp = false;
    const bool wellFormed = scanner.forEachMember(line, [&](std::string_view key, simdjson::ondemand::value value) {
        if (key == "type" && type == Type::None) {
            const auto text = TranscriptScan::stringValue(value);
            type = !text                   ? Type::None
                : *text == "session_meta"  ? Type::SessionMeta
                : *text == "response_item" ? Type::ResponseItem
                                           : Type::Other;
        } else if (key == "timestamp" && !std::exchange(seenTimestamp, true)) {
            if (const auto text = TranscriptScan::stringValue(value); text && !text->empty())
                timestamp = parseTranscriptTimestampMsecs(*text);
        } else if (key == "payload" && !payload) {
            simdjson::ondemand::object object;
            std::string_view raw;
            if (!value.get_object().get(object) && !object.raw_json().get(raw))
                payload = raw;
        }
        return true;
    });
    if (!wellFormed || type == Type::None)
        return;
    moveForward(state.latestTimestamp, timestamp);
    if (!payload)
        return;
    if (type == Type::SessionMeta)
        applySessionMeta(scanner, *payload, state);
    else if (type == Type::ResponseItem)
        applyResponseItem(scanner, *payload, timestamp, state);
}

} // namespace

void applyCodexSummaryLine(QByteArrayView line, CodexSummaryState &state)
{
    Scanner scanner;
    const simdjson::padded_string padded = TranscriptScan::padded(line);
    applyLine(scanner, PaddedText(padded.data(), padded.size()), state);
}

QString codexThreadTitle(const CodexSummaryState &state, const QString &fallbackTitle)
{
    if (state.agentNickname)
        return *state.agentNickname;
    if (state.firstUserText) {
        QString title = provisionalThreadTitle(*state.firstUserText);
        if (!title.isEmpty())
            return title;
    }
    return fallbackTitle;
}

QString codexMessageText(const QJsonObject &payload)
{
    return TranscriptJson::codexContentText<TranscriptJson::QtJson>(payload.value("content"_L1));
}

std::optional<ClaudeThreadSummary> summarizeCodexRolloutFile(const QString &path, bool *unreadable)
{
    TranscriptScan::Workspace workspace;
    return summarizeCodexRolloutFile(workspace, path, unreadable);
}

std::optional<ClaudeThreadSummary> summarizeCodexRolloutFile(
    TranscriptScan::Workspace &workspace, const QString &path, bool *unreadable)
{
    CodexSummaryState state;
    const bool readWhole = TranscriptScan::forEachLine(workspace.reader, path, [&](PaddedText line) {
        applyLine(workspace.scanner, line, state);
        return !state.skipFile;
    });
    if (unreadable)
        *unreadable = !readWhole;
    if (!readWhole || state.skipFile || !state.sessionID || !state.threadID || state.messageCount <= 0)
        return std::nullopt;

    const qint64 modifiedAt = SessionSummaryFields::modifiedAt(state, path);
    ClaudeThreadSummary summary;
    summary.id = *state.threadID;
    summary.sessionID = *state.sessionID;
    summary.transcriptPath = path;
    summary.projectPath = state.workingDirectory.value_or(u"Codex"_s);
    summary.title = codexThreadTitle(state, u"Codex session "_s + VisibleCharacters::prefix(*state.sessionID, 8));
    SessionSummaryFields::fill(summary, state, modifiedAt);
    summary.kind = state.isSubagent ? ClaudeThreadKind::Subagent : ClaudeThreadKind::Primary;
    summary.parentSessionID = state.parentSessionID;
    summary.agentID = state.agentID;
    summary.provider = AIProvider::Codex;
    return summary;
}

} // namespace ClaudeStorageService
