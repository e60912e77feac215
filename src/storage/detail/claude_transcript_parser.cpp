#include "storage/detail/claude_transcript_parser.h"

#include "json/claude/claude_tool_result.h"
#include "model/json_date.h"
#include "model/plain_text.h"
#include "model/prompt_literals.h"
#include "model/timeline_text.h"
#include "storage/detail/claude_tool_activity.h"
#include "storage/detail/transcript_json.h"
#include "storage/transcript_markup.h"
#include "storage/transcript_phrases.h"
#include "storage/user_message_cleanup.h"

#include <QCollator>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;
using JsonAccess::QtJson;
using JsonAccess::SimdJson;

namespace ClaudeStorageService {

namespace {

// What every message added from one record shares.
struct RecordContext {
    const ClaudeThreadSummary &thread;
    const TranscriptHistoryWindow &window;
    TranscriptParseState &state;
    QString baseID;
    std::optional<QDateTime> timestamp;
    bool isSubagent = false;
};

QString randomID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

template <class J> std::optional<QString> stringValue(const typename J::Value &object, QLatin1StringView key)
{
    return JsonAccess::stringMember<J>(object, key);
}

template <class J> bool booleanValue(const typename J::Value &object, QLatin1StringView key)
{
    const auto value = J::member(object, key);
    return value && J::isTrue(*value);
}

// The record's tool-result object as Qt JSON. Edit extraction reads its scalar members and its
// structured patch only, so from a simdjson record nothing else is converted: the results of
// reading tools carry whole files there.
template <class J> std::optional<QJsonObject> toolUseResultOf(const typename J::Value &record)
{
    const auto result = ClaudeRecords::toolUseResult<J>(record);
    if (!result)
        return std::nullopt;
    if constexpr (std::is_same_v<J, QtJson>) {
        return result->toObject();
    } else {
        QJsonObject object;
        for (const auto [key, member] : simdjson::dom::object(*result)) {
            const bool patch = key == "structuredPatch" || key == "structured_patch";
            if (patch || (!member.is_object() && !member.is_array()))
                object.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), J::toQt(member));
        }
        return object;
    }
}

struct NewMessage {
    ChatMessage::Role role = ChatMessage::Role::Assistant;
    QString text;
    std::optional<QString> sourceAssistantMessageID;
    QStringList attachmentPaths;
    QList<ChatMessage::SelectedSkill> selectedSkills;
    ChatExecutionMode executionMode = ChatExecutionMode::Standard;
};

void appendTranscriptMessage(NewMessage message, RecordContext &context)
{
    TranscriptParseState &state = context.state;
    QString text = message.text.trimmed();
    if (text.isEmpty() && message.attachmentPaths.isEmpty())
        return;
    ChatMessage chat;
    chat.id = context.baseID + u'-' + QString::number(state.messageCounter);
    ++state.messageCounter;
    if (const auto limit = context.window.messageLimit; limit && state.messages.size() >= *limit) {
        const qsizetype dropped = std::min(state.messages.size(), context.window.messageTrimBatch);
        state.messages.remove(0, dropped);
        state.hiddenMessageCount += dropped;
    }
    chat.role = message.role;
    chat.text = std::move(text);
    chat.timestamp = context.timestamp;
    chat.sourceAssistantMessageID = std::move(message.sourceAssistantMessageID);
    chat.attachmentPaths = std::move(message.attachmentPaths);
    chat.selectedSkills = std::move(message.selectedSkills);
    chat.executionMode = message.executionMode;
    state.messages.append(std::move(chat));
}

// True when the text is a task notification; in a primary thread a notification of an agent the
// user relayed to makes the next response-like reply a relayed answer.
bool handleTaskNotificationText(const QString &text, RecordContext &context)
{
    const auto notification = parseTaskNotification(text);
    if (!notification)
        return false;
    if (!context.isSubagent && context.state.relayedAgentIDs.contains(notification->taskID))
        ++context.state.pendingRelayResponses;
    return true;
}

void finishOpenRun(const std::optional<QDateTime> &finishedAt, RecordContext &context)
{
    TranscriptParseState &state = context.state;
    TranscriptRunAccumulator &run = *state.openRun;
    run.finishedAt = finishedAt.value_or(run.startedAt);
    if (auto record = finishTranscriptRun(run, context.thread.sessionID, context.isSubagent, true))
        state.runs.append(std::move(*record));
    state.openRun.reset();
}

void openRunIfClosed(RecordContext &context)
{
    if (!context.state.openRun)
        context.state.openRun = TranscriptRunAccumulator::startingAt(context.timestamp);
}

template <class J> void applyAssistantRecord(const typename J::Value &record, RecordContext &context)
{
    TranscriptParseState &state = context.state;
    const AssistantContent content = parseAssistantContent<J>(record);
    const std::optional<QString> messageID = recordMessageID<J>(record);
    const QString stopReason = TranscriptJson::stopReason<J>(record);
    const QDateTime logTime = context.timestamp.value_or(JsonDate::distantPast());

    const bool startsRun = context.isSubagent
        ? !content.toolUses.isEmpty() || !content.thinking.isEmpty() || !content.text.isEmpty()
        : std::ranges::any_of(content.toolUses, [](const ParsedToolUse &use) { return isEditToolName(use.name); });
    if (startsRun)
        openRunIfClosed(context);
    if (context.isSubagent && startsRun) {
        for (const ParsedToolUse &use : content.toolUses) {
            if (!state.openRun)
                break;
            if (const auto line = toolActivityLine(use))
                appendMilestoneLogEntry(*line, logTime, *state.openRun);
        }
    }
    if (!content.thinking.isEmpty() && state.openRun)
        appendAssistantTextLogLines(content.thinking, logTime, *state.openRun);

    if (!content.text.isEmpty()) {
        if (handleTaskNotificationText(content.text, context))
            return;
        if (!context.isSubagent) {
            if (state.pendingRelayAcknowledgements >= 1 && isRelayAcknowledgement(content.text)) {
                --state.pendingRelayAcknowledgements;
                return;
            }
            if (state.pendingRelayResponses >= 1 && isRelayedAgentResponse(content.text)) {
                --state.pendingRelayResponses;
                return;
            }
        }
        if (isApprovalRequestText(content.text) && state.lastUserMessageKey && !state.lastUserMessageKey->isEmpty())
            state.approvalRetryKey = state.lastUserMessageKey;
        NewMessage message;
        message.role = ChatMessage::Role::Assistant;
        message.text = content.text;
        message.sourceAssistantMessageID = messageID;
        appendTranscriptMessage(std::move(message), context);
    }

    if (!content.toolUses.isEmpty() && messageID)
        state.toolCallingAssistantMessageIDs.insert(*messageID);
    for (const ParsedToolUse &use : content.toolUses) {
        if (!use.id.isEmpty())
            state.toolUsesByID.insert(use.id, use);
    }

    if (stopReason == "end_turn"_L1 && state.openRun) {
        if (messageID)
            state.openRun->finalAssistantMessageID = messageID;
        if (!content.text.isEmpty())
            state.openRun->finalSummary = content.text;
        finishOpenRun(context.timestamp, context);
    }
}

template <class J> void applyUserRecord(const typename J::Value &record, RecordContext &context)
{
    TranscriptParseState &state = context.state;
    if (booleanValue<J>(record, "isMeta"_L1))
        return;

    const QList<ParsedToolResult> results = parseToolResults<J>(record);
    if (!results.isEmpty()) {
        const std::optional<QJsonObject> toolUseResult = toolUseResultOf<J>(record);
        for (const ParsedToolResult &result : results) {
            std::optional<ParsedToolUse> toolUse;
            if (result.toolUseID) {
                if (const auto found = state.toolUsesByID.constFind(*result.toolUseID);
                    found != state.toolUsesByID.constEnd())
                    toolUse = *found;
            }
            const auto edit
                = editedFileFromToolResult(toolUseResult, result.content, toolUse, context.thread.projectPath);
            if (!edit)
                continue;
            openRunIfClosed(context);
            mergeEditedFile(*edit, *state.openRun);
        }
        return;
    }

    const QString text = TranscriptJson::recordText<J>(record);
    QList<ChatMessage::SelectedSkill> skills = transcriptSelectedSkills(text);
    if (TranscriptMarkup::isClaudeLocalCommandMarkup(text) || isInterruptionMarker(text)
        || handleTaskNotificationText(text, context))
        return;
    const QString cleaned = userMessageDisplayText(text);
    if (!context.isSubagent) {
        if (const auto agentID = relayTargetAgentID(text)) {
            state.relayedAgentIDs.insert(*agentID);
            ++state.pendingRelayAcknowledgements;
            return;
        }
    }
    if (isClarificationAnswer(cleaned))
        return;
    AttachedFilesSplit split = splitAttachedFiles(cleaned);
    const QString key = normalizedMessageKey(split.body);
    if (state.approvalRetryKey && !key.isEmpty() && key == *state.approvalRetryKey) {
        state.approvalRetryKey.reset();
        return;
    }
    if (!key.isEmpty())
        state.lastUserMessageKey = key;
    const bool gauntlet = text.contains(PromptLiterals::gauntletOpen) && text.contains(PromptLiterals::gauntletClose);
    NewMessage message;
    message.role = ChatMessage::Role::User;
    message.text = std::move(split.body);
    message.attachmentPaths = std::move(split.paths);
    message.selectedSkills = std::move(skills);
    message.executionMode = gauntlet ? ChatExecutionMode::Gauntlet : ChatExecutionMode::Standard;
    appendTranscriptMessage(std::move(message), context);
}

// A system or progress record as a plain message of that role.
template <class J>
void appendStatusMessage(const typename J::Value &record, ChatMessage::Role role, RecordContext &context)
{
    const QString text = TranscriptJson::recordText<J>(record);
    if (handleTaskNotificationText(text, context))
        return;
    NewMessage message;
    message.role = role;
    message.text = text;
    appendTranscriptMessage(std::move(message), context);
}

template <class J> void applyProgressRecord(const typename J::Value &record, RecordContext &context)
{
    if (context.isSubagent && context.state.openRun) {
        const auto data = JsonAccess::objectMember<J>(record, "data"_L1);
        const QString hookName
            = (data ? stringValue<J>(*data, "hookName"_L1) : std::nullopt).value_or(QString()).trimmed();
        const QString hookEvent
            = (data ? stringValue<J>(*data, "hookEvent"_L1) : std::nullopt).value_or(QString()).trimmed();
        if ((hookName + u' ' + hookEvent).toLower().contains("subagentstop"_L1))
            finishOpenRun(context.timestamp, context);
    }
    appendStatusMessage<J>(record, ChatMessage::Role::Progress, context);
}

QCollator &pathCollator()
{
    thread_local QCollator collator = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator;
}

template <class J>
void parseRecord(const typename J::Value &record, const ClaudeThreadSummary &thread,
    const TranscriptHistoryWindow &window, TranscriptParseState &state)
{
    const bool isSubagent = thread.kind == ClaudeThreadKind::Subagent;
    const QString type = stringValue<J>(record, "type"_L1).value_or(QString());
    if (!isSubagent && booleanValue<J>(record, "isSidechain"_L1))
        return;
    const std::optional<QString> uuid = stringValue<J>(record, "uuid"_L1);
    if (isSubagent && uuid && !uuid->isEmpty()) {
        if (state.seenRecordUUIDs.contains(*uuid))
            return;
        state.seenRecordUUIDs.insert(*uuid);
    }
    if (const auto tokens = recordContextTokens<J>(record))
        state.latestContextTokens = tokens;

    const std::optional<QString> subtype = stringValue<J>(record, "subtype"_L1);
    const bool compaction = subtype == "compact_boundary"_L1 || booleanValue<J>(record, "isCompactSummary"_L1);
    QString baseID = uuid ? *uuid : thread.sessionID + u'-' + QString::number(state.messageCounter);
    if (compaction)
        baseID.prepend("compact-"_L1);

    RecordContext context{ .thread = thread,
        .window = window,
        .state = state,
        .baseID = std::move(baseID),
        .timestamp = parseTranscriptTimestamp(stringValue<J>(record, "timestamp"_L1).value_or(QString())),
        .isSubagent = isSubagent };

    if (type == "assistant"_L1) {
        applyAssistantRecord<J>(record, context);
    } else if (type == "user"_L1) {
        applyUserRecord<J>(record, context);
    } else if (type == "system"_L1) {
        if (subtype != "local_command"_L1)
            appendStatusMessage<J>(record, ChatMessage::Role::System, context);
    } else if (type == "progress"_L1) {
        applyProgressRecord<J>(record, context);
    }
}

} // namespace

void parseClaudeTranscript(const QJsonObject &record, const ClaudeThreadSummary &thread,
    const TranscriptHistoryWindow &window, TranscriptParseState &state)
{
    parseRecord<QtJson>(QJsonValue(record), thread, window, state);
}

void parseClaudeTranscript(simdjson::dom::element record, const ClaudeThreadSummary &thread,
    const TranscriptHistoryWindow &window, TranscriptParseState &state)
{
    parseRecord<SimdJson>(record, thread, window, state);
}

void appendAssistantTextLogLines(const QString &text, const QDateTime &timestamp, TranscriptRunAccumulator &run)
{
    // Line breaks are any of the newline characters (the empty line a "\r\n" pair leaves between
    // its halves is dropped like every empty line).
    QStringList lines;
    for (const QStringView line : PlainText::splitLines(text, PlainText::CrLf::TwoBreaks)) {
        if (const QStringView trimmed = line.trimmed(); !trimmed.isEmpty())
            lines.append(trimmed.toString());
    }
    if (lines.isEmpty())
        return;
    QSet<QString> keys;
    for (const AgentRunLogEntry &entry : std::as_const(run.logEntries)) {
        if (entry.kind == AgentRunLogKind::AssistantText)
            keys.insert(TimelineText::timelineDedupKey(entry.text));
    }
    for (QString &line : lines) {
        QString key = TimelineText::timelineDedupKey(line);
        if (keys.contains(key))
            continue;
        keys.insert(std::move(key));
        run.logEntries.append({ .id = randomID(),
            .timestamp = timestamp,
            .kind = AgentRunLogKind::AssistantText,
            .text = std::move(line),
            .detailText = std::nullopt });
    }
}

void appendMilestoneLogEntry(const QString &text, const QDateTime &timestamp, TranscriptRunAccumulator &run)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString key = TimelineText::timelineDedupKey(trimmed);
    for (const AgentRunLogEntry &entry : std::as_const(run.logEntries)) {
        if (entry.kind == AgentRunLogKind::Milestone && TimelineText::timelineDedupKey(entry.text) == key)
            return;
    }
    run.logEntries.append({ .id = randomID(),
        .timestamp = timestamp,
        .kind = AgentRunLogKind::Milestone,
        .text = std::move(trimmed),
        .detailText = std::nullopt });
}

void mergeEditedFile(const ExtractedFileEdit &edit, TranscriptRunAccumulator &run)
{
    const auto old = run.editedFilesByPath.constFind(edit.path);
    const bool hasOld = old != run.editedFilesByPath.constEnd();
    const qint64 additions = std::max(hasOld ? old->additions : 0, edit.additions);
    const qint64 deletions = std::max(hasOld ? old->deletions : 0, edit.deletions);
    run.editedFilesByPath.insert(edit.path,
        { .path = edit.path,
            .additions = additions,
            .deletions = deletions,
            .tooLargeToRenderInline = additions + deletions > 1200 });
    if (!edit.diffLines.isEmpty())
        run.inlineDiffsByPath.insert(edit.path, edit.diffLines);
}

QString transcriptRunAssistantMessageID(const TranscriptRunAccumulator &run, bool synthesize, const QString &sessionID)
{
    if (run.finalAssistantMessageID) {
        const QString trimmed = run.finalAssistantMessageID->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    if (!synthesize)
        return {};
    QString prefix;
    int taken = 0;
    for (const char32_t character : sessionID.toUcs4()) {
        if (taken == 8)
            break;
        if (QChar::isLetterOrNumber(character)) {
            prefix.append(QStringView(QChar::fromUcs4(character)));
            ++taken;
        }
    }
    if (prefix.isEmpty())
        prefix = u"session"_s;
    return u"subagent-%1-%2"_s.arg(prefix, QString::number(run.startedAt.toMSecsSinceEpoch()));
}

std::optional<AgentRunRecord> finishTranscriptRun(
    const TranscriptRunAccumulator &run, const QString &sessionID, bool synthesize, bool completed)
{
    const QString messageID = transcriptRunAssistantMessageID(run, synthesize, sessionID);
    if (messageID.isEmpty())
        return std::nullopt;
    QList<AgentRunEditedFile> files = run.editedFilesByPath.values();
    if (files.isEmpty() && !synthesize)
        return std::nullopt;
    const QCollator &collator = pathCollator();
    std::ranges::sort(files, [&collator](const AgentRunEditedFile &a, const AgentRunEditedFile &b) {
        return collator.compare(a.path, b.path) < 0;
    });
    qint64 additions = 0;
    qint64 deletions = 0;
    for (const AgentRunEditedFile &file : std::as_const(files)) {
        additions += std::max<qint64>(file.additions, 0);
        deletions += std::max<qint64>(file.deletions, 0);
    }

    AgentRunRecord record;
    record.id = u"transcript-"_s + messageID;
    record.runID = record.id;
    record.messageID = record.id;
    record.showsInlineChatDisplay = true;
    record.sessionID = sessionID;
    record.assistantMessageID = messageID;
    record.startedAt = run.startedAt;
    if (completed) {
        record.finishedAt = run.finishedAt.value_or(run.startedAt);
        record.durationSeconds = std::max<qint64>(run.startedAt.msecsTo(*record.finishedAt), 0) / 1000.0;
        record.status = AgentRunStatus::Completed;
        record.currentActivity = AgentActivityLabel::Summarizing;
        record.activityHistory = { files.isEmpty() ? AgentActivityLabel::Exploring : AgentActivityLabel::Editing,
            AgentActivityLabel::Summarizing };
    } else {
        record.finishedAt = run.startedAt;
        record.status = AgentRunStatus::Running;
        record.currentActivity = files.isEmpty() ? AgentActivityLabel::Exploring : AgentActivityLabel::Editing;
        record.activityHistory = { record.currentActivity };
    }
    record.logEntries = run.logEntries;
    // Equal times keep the transcript's order.
    std::ranges::stable_sort(record.logEntries,
        [](const AgentRunLogEntry &a, const AgentRunLogEntry &b) { return a.timestamp < b.timestamp; });
    record.isLogTruncated = false;
    record.finalSummary = editSummaryText(run, synthesize, files, additions, deletions);
    record.fileSummary = { .files = files.size(), .additions = additions, .deletions = deletions };
    record.editedFiles = std::move(files);
    if (!run.inlineDiffsByPath.isEmpty())
        record.persistedInlineDiffLinesByPath = run.inlineDiffsByPath;
    return record;
}

} // namespace ClaudeStorageService
