#include "storage/detail/claude_session_summary.h"

#include "model/transcript_markup.h"
#include "model/visible_characters.h"
#include "storage/detail/session_summary_fields.h"
#include "storage/detail/transcript_json.h"
#include "storage/detail/transcript_records.h"
#include "storage/detail/transcript_scan.h"
#include "storage/detail/transcript_text.h"
#include "storage/transcript_phrases.h"
#include "storage/user_message_cleanup.h"

using namespace Qt::StringLiterals;
using JsonAccess::SimdJson;
using SessionSummaryFields::moveForward;

namespace ClaudeStorageService {

namespace {

using TranscriptScan::PaddedText;
using TranscriptScan::Scanner;

// What the summary takes from a record's "message": its content (raw, so that the text is decoded
// only when the record turns out to be one that counts), whether that content holds a tool result,
// and the stop reason, trimmed and lower-cased.
struct MessageFields {
    std::optional<PaddedText> content;
    bool holdsToolResult = false;
    QString stopReason;
};

// What the summary takes from the top level of one record.
struct RecordFields {
    enum class Type { Other, User, Assistant };
    std::optional<qint64> timestamp;
    std::optional<QString> sessionID;
    std::optional<QString> agentID;
    std::optional<QString> workingDirectory;
    Type type = Type::Other;
    bool seenType = false;
    bool sidechain = false;
    bool meta = false;
    std::optional<MessageFields> message; // the "message" object
    std::optional<PaddedText> rawMessage; // the same, raw, when it is read after the record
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

// Whether a content block is a tool result. Only its "type" is read, so the tool output itself (often
// whole files) is stepped over.
bool isToolResultBlock(simdjson::ondemand::value block)
{
    simdjson::ondemand::object object;
    std::string_view type;
    return !block.get_object().get(object) && !object.find_field_unordered("type").get_string().get(type)
        && type == "tool_result";
}

// A message's content list read where it stands: the blocks' types, then the list's raw text. False
// when the list is not well formed.
bool readContentList(simdjson::ondemand::array blocks, MessageFields &fields)
{
    for (auto element : blocks) {
        simdjson::ondemand::value block;
        if (element.get(block))
            return false;
        if ((fields.holdsToolResult = isToolResultBlock(block)))
            break;
    }
    std::string_view raw;
    bool notEmpty = false;
    if (blocks.reset().get(notEmpty) || blocks.raw_json().get(raw))
        return false;
    fields.content = raw;
    return true;
}

// One member of a message object. A content list is read where it stands (inPlace) or kept raw for a
// walk of its own. False when the member is not well formed.
bool readMessageMember(std::string_view key, simdjson::ondemand::value value, MessageFields &fields, bool inPlace)
{
    if (key == "content" && !fields.content) {
        simdjson::ondemand::array blocks;
        if (inPlace && !value.get_array().get(blocks))
            return readContentList(blocks, fields);
        fields.content = TranscriptScan::rawValue(value);
    } else if (key == "stop_reason" && fields.stopReason.isNull()) {
        fields.stopReason
            = TranscriptScan::toQString(TranscriptScan::stringValue(value).value_or("")).trimmed().toLower();
    }
    return true;
}

// A raw message walked on its own, for a record whose walk in place failed.
MessageFields scanMessage(Scanner &scanner, PaddedText message)
{
    MessageFields fields;
    scanner.forEachMember(message, [&](std::string_view key, simdjson::ondemand::value value) {
        return readMessageMember(key, value, fields, false);
    });
    if (fields.content) {
        scanner.forEachElement(*fields.content, [&](simdjson::ondemand::value element) {
            fields.holdsToolResult = isToolResultBlock(element);
            return !fields.holdsToolResult;
        });
    }
    return fields;
}

// The record's members in one walk. In place, the message is read inside the walk of the record, so
// the parser indexes each byte of the line once; otherwise the message is kept raw. False when the
// walk failed (the line is not one well-formed object, as far as the members read show).
bool scanRecordMembers(
    Scanner &scanner, PaddedText line, const ClaudeSummaryState &state, bool inPlace, RecordFields &fields)
{
    bool seenTimestamp = false, seenSidechain = false, seenMeta = false, seenMessage = false;
    return scanner.forEachMember(line, [&](std::string_view key, simdjson::ondemand::value value) {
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
        } else if (key == "type" && !std::exchange(fields.seenType, true)) {
            const auto type = TranscriptScan::stringValue(value);
            fields.type = type == "user" ? RecordFields::Type::User
                : type == "assistant"    ? RecordFields::Type::Assistant
                                         : RecordFields::Type::Other;
        } else if (key == "isSidechain" && !std::exchange(seenSidechain, true)) {
            fields.sidechain = TranscriptScan::booleanValue(value).value_or(false);
        } else if (key == "isMeta" && !std::exchange(seenMeta, true)) {
            fields.meta = TranscriptScan::booleanValue(value).value_or(false);
        } else if (key == "message" && !seenMessage) {
            simdjson::ondemand::object object;
            if (value.get_object().get(object))
                return true;
            seenMessage = true;
            if (fields.seenType && fields.type == RecordFields::Type::Other)
                return true; // the message of a record that counts for nothing is stepped over
            if (!inPlace) {
                std::string_view raw;
                if (!object.raw_json().get(raw))
                    fields.rawMessage = raw;
                return true;
            }
            MessageFields &message = fields.message.emplace();
            for (auto member : object) {
                simdjson::ondemand::field field;
                std::string_view name;
                if (std::move(member).get(field) || field.unescaped_key().get(name)
                    || !readMessageMember(name, field.value(), message, true))
                    return false;
            }
        } else if (key == "content" && !fields.content) {
            fields.content = TranscriptScan::rawValue(value);
        }
        return true;
    });
}

std::optional<RecordFields> scanRecord(Scanner &scanner, PaddedText line, const ClaudeSummaryState &state)
{
    RecordFields fields;
    if (scanRecordMembers(scanner, line, state, true, fields))
        return fields;
    // A line that the walk in place cannot take is read in parts, the record and then its message,
    // each part as far as it is well formed.
    fields = RecordFields();
    if (!scanRecordMembers(scanner, line, state, false, fields))
        return std::nullopt;
    if (fields.rawMessage)
        fields.message = scanMessage(scanner, *fields.rawMessage);
    return fields;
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
    const MessageFields message = record.message.value_or(MessageFields());
    if (message.holdsToolResult)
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
    const MessageFields &message = *record.message;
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
