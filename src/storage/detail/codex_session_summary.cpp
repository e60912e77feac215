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
using JsonAccess::SimdJson;
using SessionSummaryFields::moveForward;
using Element = simdjson::dom::element;
using TranscriptScan::PaddedText;
using TranscriptScan::Scanner;

namespace ClaudeStorageService {

namespace {

void applySessionMeta(Scanner &scanner, PaddedText rawPayload, CodexSummaryState &state)
{
    const auto payload = scanner.parse(rawPayload);
    if (!payload || !payload->is_object())
        return;
    const auto sessionId = JsonAccess::trimmedStringMember<SimdJson>(*payload, "session_id"_L1);
    const auto id = JsonAccess::trimmedStringMember<SimdJson>(*payload, "id"_L1);

    std::optional<Element> spawn;
    if (const auto source = JsonAccess::objectMember<SimdJson>(*payload, "source"_L1)) {
        if (const auto subagent = JsonAccess::objectMember<SimdJson>(*source, "subagent"_L1))
            spawn = JsonAccess::objectMember<SimdJson>(*subagent, "thread_spawn"_L1);
    }
    // The payload's own key wins whatever its type; the spawn object only fills
    // in a missing key.
    const auto spawnDetail = [&](QLatin1StringView key) {
        if (SimdJson::member(*payload, key))
            return JsonAccess::trimmedStringMember<SimdJson>(*payload, key);
        return spawn ? JsonAccess::trimmedStringMember<SimdJson>(*spawn, key) : std::nullopt;
    };
    const auto agentPath = spawnDetail("agent_path"_L1);
    const auto agentNickname = spawnDetail("agent_nickname"_L1);
    const auto parentThreadID = spawnDetail("parent_thread_id"_L1);

    const bool claimedSubagent
        = JsonAccess::hasString<SimdJson>(*payload, "thread_source"_L1, "subagent"_L1) || parentThreadID;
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
    if (auto cwd = JsonAccess::stringMember<SimdJson>(*payload, "cwd"_L1); cwd && !cwd->isEmpty())
        state.workingDirectory = std::move(*cwd);
}

// What a "response_item" payload holds for the summary: whether it is a message, its role and
// phase, and its content (raw). Tool calls, their output and reasoning are stepped over unread.
struct ResponseItem {
    enum class Role { None, User, Assistant, Other };
    bool isMessage = false;
    bool commentary = false;
    Role role = Role::None;
    std::optional<PaddedText> rawContent;

    void read(std::string_view key, simdjson::ondemand::value value)
    {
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
    }
};

// A "response_item" line: counted when its payload is a user or assistant message.
void applyResponseItem(
    Scanner &scanner, const ResponseItem &item, std::optional<qint64> timestamp, CodexSummaryState &state)
{
    using Role = ResponseItem::Role;
    const auto &[isMessage, commentary, role, rawContent] = item;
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

// A line's members in one walk. In place, a response item's payload is read inside the walk of the
// line, so the parser indexes each byte of the line once; otherwise payloads are kept raw. False when
// the walk failed (the line is not one well-formed object, as far as the members read show).
enum class LineType { None, SessionMeta, ResponseItem, Other };
struct LineFields {
    LineType type = LineType::None;
    std::optional<qint64> timestamp;
    std::optional<PaddedText> payload; // raw
    std::optional<ResponseItem> item; // a response item's payload read in place
};

bool scanLine(Scanner &scanner, PaddedText line, bool inPlace, LineFields &fields)
{
    bool seenTimestamp = false;
    return scanner.forEachMember(line, [&](std::string_view key, simdjson::ondemand::value value) {
        if (key == "type" && fields.type == LineType::None) {
            const auto text = TranscriptScan::stringValue(value);
            fields.type = !text            ? LineType::None
                : *text == "session_meta"  ? LineType::SessionMeta
                : *text == "response_item" ? LineType::ResponseItem
                                           : LineType::Other;
        } else if (key == "timestamp" && !std::exchange(seenTimestamp, true)) {
            if (const auto text = TranscriptScan::stringValue(value); text && !text->empty())
                fields.timestamp = parseTranscriptTimestampMsecs(*text);
        } else if (key == "payload" && !fields.payload && !fields.item) {
            simdjson::ondemand::object object;
            if (value.get_object().get(object))
                return true;
            if (inPlace && fields.type == LineType::ResponseItem) {
                ResponseItem &item = fields.item.emplace();
                for (auto member : object) {
                    simdjson::ondemand::field field;
                    std::string_view name;
                    if (std::move(member).get(field) || field.unescaped_key().get(name))
                        return false;
                    item.read(name, field.value());
                }
                return true;
            }
            std::string_view raw;
            if (!object.raw_json().get(raw))
                fields.payload = raw;
        }
        return true;
    });
}

void applyLine(Scanner &scanner, PaddedText line, CodexSummaryState &state)
{
    LineFields fields;
    if (!scanLine(scanner, line, true, fields)) {
        // A line that the walk in place cannot take is read in parts, the line and then its payload,
        // each part as far as it is well formed.
        fields = LineFields();
        if (!scanLine(scanner, line, false, fields))
            return;
    }
    if (fields.type == LineType::None)
        return;
    moveForward(state.latestTimestamp, fields.timestamp);
    if (fields.item && fields.type == LineType::ResponseItem) {
        applyResponseItem(scanner, *fields.item, fields.timestamp, state);
        return;
    }
    if (!fields.payload)
        return;
    if (fields.type == LineType::SessionMeta) {
        applySessionMeta(scanner, *fields.payload, state);
    } else if (fields.type == LineType::ResponseItem) {
        ResponseItem item;
        scanner.forEachMember(*fields.payload, [&](std::string_view key, simdjson::ondemand::value value) {
            item.read(key, value);
            return true;
        });
        applyResponseItem(scanner, item, fields.timestamp, state);
    }
}

} // namespace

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
    return TranscriptJson::codexContentText<JsonAccess::QtJson>(payload.value("content"_L1));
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
