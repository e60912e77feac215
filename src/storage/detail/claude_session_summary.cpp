#include "storage/detail/claude_session_summary.h"

#include "model/visible_characters.h"
#include "storage/detail/session_summary_fields.h"
#include "storage/detail/transcript_json.h"
#include "storage/detail/transcript_records.h"
#include "storage/detail/transcript_scan.h"
#include "storage/detail/transcript_text.h"
#include "storage/transcript_markup.h"
#include "storage/transcript_phrases.h"
#include "storage/user_message_cleanup.h"

using namespace Qt::StringLiterals;
using SessionSummaryFields::moveForward;
using TranscriptJson::SimdJson;

namespace ClaudeStorageService {

namespace {

using TranscriptScan::PaddedText;
using TranscriptScan::Scanner;

// What the summary takes from the top level of one record. Message bodies stay raw text until the
// record turns out to be one that counts.
struct RecordFields {
    enum class Type { Other, User, Assistant };
    std::optional<qint64> timestamp;
    std::optional<QString> sessionID;
    std::optional<QString> agentID;
    std::optional<QString> workingDirectory;
    Type type = Type::Other;
    bool sidechain = false;
    bool meta = false;
    std::optional<PaddedText> message; // the "message" object
    std::optional<PaddedText> content; // the record's own "content"
};

// The first non-blank trimmed value of a string member.
void takeTrimmed(std::optional<QString> &field, simdjson::ondemand::value value)
{
    if (field)
        return;
    if (const auto text = TranscriptScan::stringValue(value)) {
        QString trimmed = TranscriptScan::toQString(*text).trimmed();
        if (!trimmed.isEmpty())
            field = std::move(trimmed);
    }
}

std::optional<RecordFields> scanRecord(Scanner &scanner, PaddedText line, const ClaudeSummaryState &state)
{
    RecordFields fields;
    bool seenTimestamp = false, seenType = false, seenSidechain = false, seenMeta = false;
    const bool wellFormed = scanner.forEachMember(line, [&](std::string_view key, simdjson::ondemand::value value) {
        // A repeated key counts once, as its first occurrence.
        if (key == "timestamp" && !std::exchange(seenTimestamp, true)) {
            if (const auto text = TranscriptScan::stringValue(value); text && !text->empty())
                fields.timestamp = parseTranscriptTimestampMsecs(*text);
        } else if (key == "sessionId" && !state.sessionID) {
            takeTrimmed(fields.sessionID, value);
        } else if (key == "agentId" && !state.agentID) {
            takeTrimmed(fields.agentID, value);
        } else if (key == "cwd" && !state.workingDirectory && !fields.workingDirectory) {
            if (const auto text = TranscriptScan::stringValue(value); text && !text->empty())
                fields.workingDirectory = TranscriptScan::toQString(*text);
        } else if (key == "type" && !std::exchange(seenType, true)) {
            const auto type = TranscriptScan::stringValue(value);
            fields.type = type == "user" ? RecordFields::Type::User
                : type == "assistant"    ? RecordFields::Type::Assistant
                                         : RecordFields::Type::Other;
        } else if (key == "isSidechain" && !std::exchange(seenSidechain, true)) {
            fields.sidechain = TranscriptScan::booleanValue(value).value_or(false);
        } else if (key == "isMeta" && !std::exchange(seenMeta, true)) {
            fields.meta = TranscriptScan::booleanValue(value).value_or(false);
        } else if (key == "message" && !fields.message) {
            simdjson::ondemand::object object;
            std::string_view raw;
            if (!value.get_object().get(object) && !object.raw_json().get(raw))
                fields.message = raw;
        } else if (key == "content" && !fields.content) {
            fields.content = TranscriptScan::rawValue(value);
        }
        return true;
    });
    if (!wellFormed)
        return std::nullopt;
    return fields;
}

// The message's "content" (raw) and its stop reason, trimmed and lower-cased.
struct MessageFields {
    std::optional<PaddedText> content;
    QString stopReason;
};

MessageFields scanMessage(Scanner &scanner, PaddedText message)
{
    MessageFields fields;
    scanner.forEachMember(message, [&](std::string_view key, simdjson::ondemand::value value) {
        if (key == "content" && !fields.content)
            fields.content = TranscriptScan::rawValue(value);
        else if (key == "stop_reason" && fields.stopReason.isNull())
            fields.stopReason
                = TranscriptScan::toQString(TranscriptScan::stringValue(value).value_or("")).trimmed().toLower();
        return true;
    });
    return fields;
}

// Whether a content list holds a tool result. Only the blocks' "type" members are looked at, so the
// tool output itself (often whole files) is stepped over.
bool holdsToolResult(Scanner &scanner, PaddedText content)
{
    bool found = false;
    scanner.forEachElement(content, [&](simdjson::ondemand::value element) {
        simdjson::ondemand::object block;
        std::string_view type;
        if (!element.get_object().get(block) && !block.find_field_unordered("type").get_string().get(type))
            found = type == "tool_result";
        return !found;
    });
    return found;
}

QString contentText(Scanner &scanner, const std::optional<PaddedText> &content)
{
    if (!content)
        return {};
    const auto element = scanner.parse(*content);
    return element ? TranscriptJson::contentText<SimdJson>(*element) : QString();
}

void applyUserRecord(Scanner &scanner, const RecordFields &record, ClaudeSummaryState &state)
{
    if (record.meta)
        return;
    const MessageFields message = record.message ? scanMessage(scanner, *record.message) : MessageFields();
    if (message.content && holdsToolResult(scanner, *message.content))
        return;
    QString raw = contentText(scanner, message.content);
    if (raw.isEmpty())
        raw = contentText(scanner, record.content);
    if (TranscriptMarkup::isClaudeLocalCommandMarkup(raw) || isInterruptionMarker(raw))
        return;
    const QString display = userMessageDisplayText(raw);
    if (isClarificationAnswer(display))
        return;
    state.latestUserPreview = TranscriptText::previewForm(display);
    state.latestAssistantPreview.clear();
    moveForward(state.lastUserMessageAt, record.timestamp);
    moveForward(state.lastMessageAt, record.timestamp);
    ++state.messageCount;
    if (!state.firstUserText && !display.isEmpty())
        state.firstUserText = display;
}

void applyAssistantRecord(Scanner &scanner, const RecordFields &record, ClaudeSummaryState &state)
{
    ++state.messageCount;
    if (!record.message)
        return;
    const MessageFields message = scanMessage(scanner, *record.message);
    if (message.stopReason != "end_turn"_L1)
        return;
    // The message's content when it has one, else the record's own.
    const auto rawContent = message.content ? message.content : record.content;
    const auto content = rawContent ? scanner.parse(*rawContent) : std::nullopt;
    if (!content)
        return;
    QString text
        = TranscriptText::previewForm(TranscriptJson::assistantContentOf<SimdJson>(*content, [](const auto &) {}).text);
    if (text.isEmpty())
        return;
    state.latestAssistantPreview = std::move(text);
    moveForward(state.lastMessageAt, record.timestamp);
}

void applyLine(Scanner &scanner, PaddedText line, bool isSubagent, ClaudeSummaryState &state)
{
    const auto record = scanRecord(scanner, line, state);
    if (!record)
        return;
    moveForward(state.latestTimestamp, record->timestamp);
    if (!state.sessionID)
        state.sessionID = record->sessionID;
    if (!state.agentID)
        state.agentID = record->agentID;
    if (!state.workingDirectory)
        state.workingDirectory = record->workingDirectory;

    if (!isSubagent && record->sidechain)
        return;
    if (record->type == RecordFields::Type::User)
        applyUserRecord(scanner, *record, state);
    else if (record->type == RecordFields::Type::Assistant)
        applyAssistantRecord(scanner, *record, state);
}

} // namespace

void applyClaudeSummaryLine(QByteArrayView line, bool isSubagent, ClaudeSummaryState &state)
{
    Scanner scanner;
    const simdjson::padded_string padded = TranscriptScan::padded(line);
    applyLine(scanner, PaddedText(padded.data(), padded.size()), isSubagent, state);
}

QString resolveClaudeSessionID(
    const ClaudeSummaryState &state, const std::optional<QString> &sessionIDFallback, const QString &fileStem)
{
    if (state.sessionID)
        return *state.sessionID;
    if (sessionIDFallback) {
        QString fallback = sessionIDFallback->trimmed();
        if (!fallback.isEmpty())
            return fallback;
    }
    return fileStem;
}

std::optional<ClaudeThreadSummary> summarizeClaudeSessionFile(const QString &path, const QString &projectFallback,
    bool isSubagent, const std::optional<QString> &sessionIDFallback, const std::optional<QString> &agentIDHint,
    bool *unreadable)
{
    TranscriptScan::Workspace workspace;
    return summarizeClaudeSessionFile(
        workspace, path, projectFallback, isSubagent, sessionIDFallback, agentIDHint, unreadable);
}

std::optional<ClaudeThreadSummary> summarizeClaudeSessionFile(TranscriptScan::Workspace &workspace, const QString &path,
    const QString &projectFallback, bool isSubagent, const std::optional<QString> &sessionIDFallback,
    const std::optional<QString> &agentIDHint, bool *unreadable)
{
    if (unreadable)
        *unreadable = false;
    const QString stem = TranscriptScan::fileStem(path);
    if (stem.isEmpty())
        return std::nullopt;
    ClaudeSummaryState state;
    const bool readWhole = TranscriptScan::forEachLine(workspace.reader, path, [&](PaddedText line) {
        applyLine(workspace.scanner, line, isSubagent, state);
        return true;
    });
    if (unreadable)
        *unreadable = !readWhole;
    if (!readWhole)
        return std::nullopt;

    const QString sessionID = resolveClaudeSessionID(state, sessionIDFallback, stem);
    if (state.messageCount < 1)
        return std::nullopt;
    const qint64 modifiedAt = SessionSummaryFields::modifiedAt(state, path);
    const QString fallbackTitle = u"Session "_s + VisibleCharacters::prefix(sessionID, 8);
    QString title = state.firstUserText ? provisionalThreadTitle(*state.firstUserText) : QString();

    ClaudeThreadSummary summary;
    if (isSubagent) {
        const QString agentPart = agentIDHint.value_or(state.agentID.value_or(stem)).trimmed();
        summary.id = sessionID + "::subagent::"_L1 + agentPart;
    } else {
        summary.id = sessionID;
    }
    summary.sessionID = sessionID;
    summary.transcriptPath = path;
    summary.projectPath = state.workingDirectory.value_or(projectFallback);
    summary.title = title.isEmpty() ? fallbackTitle : title;
    SessionSummaryFields::fill(summary, state, modifiedAt);
    summary.kind = isSubagent ? ClaudeThreadKind::Subagent : ClaudeThreadKind::Primary;
    if (isSubagent)
        summary.parentSessionID = sessionID;
    summary.agentID = isSubagent && agentIDHint ? agentIDHint : state.agentID;
    summary.provider = AIProvider::Claude;
    return summary;
}

} // namespace ClaudeStorageService
