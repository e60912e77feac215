#include "storage/detail/claude_transcript_parser.h"

#include "json/claude/claude_tool_result.h"
#include "model/json_date.h"
#include "model/plain_text.h"
#include "model/prompt_literals.h"
#include "model/timeline_text.h"
#include "model/transcript_markup.h"
#include "storage/detail/claude_tool_activity.h"
#include "storage/detail/transcript_json.h"
#include "storage/transcript_phrases.h"
#include "storage/user_message_cleanup.h"

#include <QCollator>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <vector>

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

// A random UUID (version 4) as upper-case text without braces, written out directly: a long
// thinking text takes one for every line. The bits come from a generator of the thread's own,
// seeded once from the system's: QUuid::createUuid asks the system generator every time, which
// asks the processor for fresh entropy and takes about a microsecond.
QString randomID()
{
    thread_local QRandomGenerator64 generator = [] {
        std::array<quint32, 8> seed;
        QRandomGenerator::system()->fillRange(seed.data(), qsizetype(seed.size()));
        return QRandomGenerator64(seed.data(), qsizetype(seed.size()));
    }();
    // The version in the high nibble of the third group, the variant in the top bits of the fourth.
    const quint64 high = (generator.generate() & ~quint64(0xf000)) | 0x4000;
    const quint64 low = (generator.generate() & ~(quint64(0xc) << 60)) | (quint64(0x8) << 60);
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::array<char16_t, 36> text;
    size_t length = 0;
    const auto append = [&](quint64 value, int firstDigit, int digitCount) {
        for (int digit = firstDigit; digit < firstDigit + digitCount; ++digit)
            text[length++] = digits[(value >> (60 - 4 * digit)) & 0xf];
    };
    append(high, 0, 8);
    text[length++] = u'-';
    append(high, 8, 4);
    text[length++] = u'-';
    append(high, 12, 4);
    text[length++] = u'-';
    append(low, 0, 4);
    text[length++] = u'-';
    append(low, 4, 12);
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(length));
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

// Whether a key of the object repeats. The Qt JSON form of a tool-result object leaves out nested
// members, so a repeated key may read differently there than in the object itself.
bool hasRepeatedKey(simdjson::dom::element object)
{
    std::vector<std::string_view> keys;
    for (const auto [key, member] : simdjson::dom::object(object)) {
        if (std::ranges::find(keys, key) != keys.end())
            return true;
        keys.push_back(key);
    }
    return false;
}

struct NewMessage {
    ChatMessage::Role role = ChatMessage::Role::Assistant;
    QString text;
    std::optional<QString> sourceAssistantMessageID;
    QStringList attachmentPaths;
    QList<ChatMessage::SelectedSkill> selectedSkills;
    ChatExecutionMode executionMode = ChatExecutionMode::Standard;
};

std::optional<QString> taskNotificationID(const QString &text)
{
    if (auto notification = parseTaskNotification(text))
        return std::move(notification->taskID);
    return std::nullopt;
}

template <class J>
PreparedClaudeRecord::Assistant prepareAssistantRecord(const typename J::Value &record, bool isSubagent)
{
    PreparedClaudeRecord::Assistant assistant;
    assistant.content = parseAssistantContent<J>(record);
    if (auto messageID = recordMessageID<J>(record))
        assistant.messageID = HashedText(std::move(*messageID));
    assistant.stopReason = TranscriptJson::stopReason<J>(record);
    const AssistantContent &content = assistant.content;
    assistant.toolUseIDs.reserve(content.toolUses.size());
    for (const ParsedToolUse &use : content.toolUses)
        assistant.toolUseIDs.append(HashedText(use.id));
    assistant.startsRun = isSubagent
        ? !content.toolUses.isEmpty() || !content.thinking.isEmpty() || !content.text.isEmpty()
        : std::ranges::any_of(content.toolUses, [](const ParsedToolUse &use) { return isEditToolName(use.name); });
    if (!assistant.content.thinking.isEmpty())
        assistant.thinkingLogLines = assistantTextLogLines(assistant.content.thinking);
    const QString &text = assistant.content.text;
    if (text.isEmpty())
        return assistant;
    assistant.taskNotificationID = taskNotificationID(text);
    assistant.isApprovalRequest = isApprovalRequestText(text);
    return assistant;
}

PreparedClaudeRecord::UserText prepareUserText(const QString &text, bool isSubagent)
{
    PreparedClaudeRecord::UserText user;
    user.selectedSkills = transcriptSelectedSkills(text);
    user.isCommandOrInterruption = TranscriptMarkup::isClaudeLocalCommandMarkup(text) || isInterruptionMarker(text);
    if (user.isCommandOrInterruption)
        return user;
    user.taskNotificationID = taskNotificationID(text);
    if (user.taskNotificationID)
        return user;
    QString cleaned = userMessageDisplayText(text);
    if (!isSubagent) {
        user.relayTargetAgentID = relayTargetAgentID(text);
        if (user.relayTargetAgentID)
            return user;
    }
    // The answer to an agent's question is the user's own message: its words, without the
    // question the application put around them for the agent.
    if (isClarificationAnswer(cleaned)) {
        cleaned = clarificationAnswerOf(cleaned);
        user.isClarificationAnswer = cleaned.isEmpty();
        if (user.isClarificationAnswer)
            return user;
    }
    user.split = splitAttachedFiles(cleaned);
    user.key = normalizedMessageKey(user.split.body);
    user.isGauntlet = text.contains(PromptLiterals::gauntletOpen) && text.contains(PromptLiterals::gauntletClose);
    return user;
}

template <class J>
std::variant<std::monostate, PreparedClaudeRecord::ToolResults, PreparedClaudeRecord::UserText> prepareUserRecord(
    const typename J::Value &record, const ClaudeThreadSummary &thread)
{
    if (booleanValue<J>(record, "isMeta"_L1))
        return std::monostate();
    // The blocks parseToolResults reads.
    qsizetype resultCount = 0;
    TranscriptJson::forEachMessageBlock<J>(record, [&resultCount](const typename J::Value &block) {
        resultCount += JsonAccess::stringMember<J>(block, "type"_L1) == "tool_result"_L1;
    });
    if (resultCount > 0) {
        PreparedClaudeRecord::ToolResults prepared;
        prepared.count = resultCount;
        if constexpr (std::is_same_v<J, SimdJson>) {
            // Read in place: the result object and the results' texts, often a whole file's text
            // each, are built as Qt values only when the record step may still need them.
            if (const auto result = ClaudeRecords::toolUseResult<J>(record); result && !hasRepeatedKey(*result))
                prepared.editNamedByResult = editNamedByToolResult(*result, thread.projectPath);
            if (!prepared.editNamedByResult)
                prepared.toolUseResult = toolUseResultOf<J>(record);
        } else {
            prepared.toolUseResult = toolUseResultOf<J>(record);
            prepared.editNamedByResult = editNamedByToolResult(prepared.toolUseResult, thread.projectPath);
        }
        if (!prepared.editNamedByResult)
            prepared.results = parseToolResults<J>(record);
        return prepared;
    }
    return prepareUserText(TranscriptJson::recordText<J>(record), thread.kind == ClaudeThreadKind::Subagent);
}

template <class J>
PreparedClaudeRecord::Status prepareStatusRecord(
    const typename J::Value &record, ChatMessage::Role role, bool isSubagent)
{
    PreparedClaudeRecord::Status status;
    status.role = role;
    status.text.text = TranscriptJson::recordText<J>(record);
    status.text.taskNotificationID = taskNotificationID(status.text.text);
    if (role == ChatMessage::Role::Progress && isSubagent) {
        const auto data = JsonAccess::objectMember<J>(record, "data"_L1);
        const QString hookName
            = (data ? stringValue<J>(*data, "hookName"_L1) : std::nullopt).value_or(QString()).trimmed();
        const QString hookEvent
            = (data ? stringValue<J>(*data, "hookEvent"_L1) : std::nullopt).value_or(QString()).trimmed();
        status.hookStopsSubagent = (hookName + u' ' + hookEvent).toLower().contains("subagentstop"_L1);
    }
    return status;
}

template <class J>
PreparedClaudeRecord prepareRecord(const typename J::Value &record, const ClaudeThreadSummary &thread)
{
    const bool isSubagent = thread.kind == ClaudeThreadKind::Subagent;
    PreparedClaudeRecord prepared;
    prepared.type = stringValue<J>(record, "type"_L1).value_or(QString());
    prepared.isSidechain = booleanValue<J>(record, "isSidechain"_L1);
    if (!isSubagent && prepared.isSidechain)
        return prepared;
    prepared.uuid = stringValue<J>(record, "uuid"_L1);
    prepared.contextTokens = recordContextTokens<J>(record);
    prepared.subtype = stringValue<J>(record, "subtype"_L1);
    prepared.isCompaction = prepared.subtype == "compact_boundary"_L1 || booleanValue<J>(record, "isCompactSummary"_L1);
    prepared.timestamp = parseTranscriptTimestamp(stringValue<J>(record, "timestamp"_L1).value_or(QString()));

    if (prepared.type == "assistant"_L1) {
        prepared.body = prepareAssistantRecord<J>(record, isSubagent);
    } else if (prepared.type == "user"_L1) {
        std::visit([&prepared](auto &&body) { prepared.body = std::move(body); }, prepareUserRecord<J>(record, thread));
    } else if (prepared.type == "system"_L1) {
        if (prepared.subtype != "local_command"_L1)
            prepared.body = prepareStatusRecord<J>(record, ChatMessage::Role::System, isSubagent);
    } else if (prepared.type == "progress"_L1) {
        prepared.body = prepareStatusRecord<J>(record, ChatMessage::Role::Progress, isSubagent);
    }
    return prepared;
}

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
bool handleTaskNotification(const std::optional<QString> &taskID, RecordContext &context)
{
    if (!taskID)
        return false;
    if (!context.isSubagent && context.state.relayedAgentIDs.contains(*taskID))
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
    TranscriptParseState &state = context.state;
    if (state.openRun)
        return;
    state.openRun = TranscriptRunAccumulator::startingAt(context.timestamp);
    // The run began with the turn's first step.
    if (!state.pendingSteps.isEmpty() && state.pendingSteps.constFirst().timestamp < state.openRun->startedAt)
        state.openRun->startedAt = state.pendingSteps.constFirst().timestamp;
    state.openRun->logEntries = std::exchange(state.pendingSteps, {});
}

// The step a tool call of a primary thread reads back as, with its command as the details; none for
// the calls the conversation shows by itself (to-dos, questions, plans) and tools with no phrase.
std::optional<std::pair<QString, std::optional<QString>>> readBackStep(const ParsedToolUse &use)
{
    if (use.name.toLower().contains("todo"_L1) || isQuestionToolName(use.name) || isExitPlanModeToolName(use.name))
        return std::nullopt;
    const std::optional<QString> line = toolActivityLine(use);
    if (!line || !line->startsWith("Running "_L1))
        return line ? std::optional(std::pair(*line, std::optional<QString>())) : std::nullopt;
    // A command of a finished turn ran (its refusal, when its result says so, is set later).
    if (use.command.isEmpty())
        return std::nullopt;
    return std::pair(commandProgressLine(CommandProgress::Finished, use.command), std::optional(use.command));
}

// The turn's steps go to its open run, else wait for the run to open.
void appendReadBackSteps(const QList<ParsedToolUse> &uses, const QDateTime &timestamp, TranscriptParseState &state)
{
    QList<AgentRunLogEntry> &steps = state.openRun ? state.openRun->logEntries : state.pendingSteps;
    for (const ParsedToolUse &use : uses) {
        auto step = readBackStep(use);
        if (!step || use.id.isEmpty())
            continue;
        steps.append({ .id = readBackStepEntryPrefix + use.id,
            .timestamp = timestamp,
            .kind = AgentRunLogKind::Milestone,
            .text = std::move(step->first),
            .detailText = std::move(step->second) });
    }
}

// A command the permission check refused reads so in its step.
void markRefusedCommand(const ParsedToolResult &result, const ParsedToolUse &use, TranscriptParseState &state)
{
    if (!result.isError || use.command.isEmpty() || !isPermissionRefusalText(result.content))
        return;
    QList<AgentRunLogEntry> &steps = state.openRun ? state.openRun->logEntries : state.pendingSteps;
    const QString id = readBackStepEntryPrefix + use.id;
    for (AgentRunLogEntry &entry : steps) {
        if (entry.id == id && entry.detailText)
            entry.text = commandProgressLine(CommandProgress::Denied, use.command);
    }
}

void applyAssistantRecord(PreparedClaudeRecord::Assistant &record, RecordContext &context)
{
    TranscriptParseState &state = context.state;
    const AssistantContent &content = record.content;
    const std::optional<QString> messageID
        = record.messageID ? std::optional<QString>(record.messageID->text) : std::nullopt;
    const QDateTime logTime = context.timestamp.value_or(JsonDate::distantPast());

    const bool startsRun = record.startsRun;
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
        appendAssistantTextLogLines(std::move(record.thinkingLogLines), logTime, *state.openRun);

    if (!content.text.isEmpty()) {
        if (handleTaskNotification(record.taskNotificationID, context))
            return;
        if (!context.isSubagent) {
            // Asked only while a relay is pending, which is seldom.
            if (state.pendingRelayAcknowledgements >= 1 && isRelayAcknowledgement(content.text)) {
                --state.pendingRelayAcknowledgements;
                return;
            }
            if (state.pendingRelayResponses >= 1 && isRelayedAgentResponse(content.text)) {
                --state.pendingRelayResponses;
                return;
            }
        }
        if (record.isApprovalRequest && state.lastUserMessageKey && !state.lastUserMessageKey->isEmpty())
            state.approvalRetryKey = state.lastUserMessageKey;
        NewMessage message;
        message.role = ChatMessage::Role::Assistant;
        message.text = content.text;
        message.sourceAssistantMessageID = messageID;
        appendTranscriptMessage(std::move(message), context);
    }

    if (!context.isSubagent)
        appendReadBackSteps(content.toolUses, logTime, state);
    if (!content.toolUses.isEmpty() && record.messageID)
        state.toolCallingAssistantMessageIDs.insert(std::move(*record.messageID));
    // The record is dropped after this step: its calls move into the table.
    for (qsizetype index = 0; index < record.content.toolUses.size(); ++index) {
        ParsedToolUse &use = record.content.toolUses[index];
        if (!use.id.isEmpty())
            state.toolUsesByID.emplace(std::move(record.toolUseIDs[index]), std::move(use));
    }

    if (record.stopReason == "end_turn"_L1 && state.openRun) {
        if (messageID)
            state.openRun->finalAssistantMessageID = messageID;
        if (!content.text.isEmpty())
            state.openRun->finalSummary = content.text;
        finishOpenRun(context.timestamp, context);
    }
}

void applyToolResults(const PreparedClaudeRecord::ToolResults &record, RecordContext &context)
{
    TranscriptParseState &state = context.state;
    if (const auto &edit = record.editNamedByResult) {
        // Every result gives the edit the result object names, whatever its call.
        for (qsizetype index = 0; index < record.count; ++index) {
            openRunIfClosed(context);
            mergeEditedFile(*edit, *state.openRun);
        }
        return;
    }
    for (const ParsedToolResult &result : record.results) {
        std::optional<ParsedToolUse> toolUse;
        if (result.toolUseID) {
            if (const auto found = state.toolUsesByID.constFind(HashedText(*result.toolUseID));
                found != state.toolUsesByID.constEnd())
                toolUse = *found;
        }
        if (toolUse && !context.isSubagent)
            markRefusedCommand(result, *toolUse, state);
        const auto edit
            = editedFileFromToolResult(record.toolUseResult, result.content, toolUse, context.thread.projectPath);
        if (!edit)
            continue;
        openRunIfClosed(context);
        mergeEditedFile(*edit, *state.openRun);
    }
}

void applyUserText(PreparedClaudeRecord::UserText &record, RecordContext &context)
{
    TranscriptParseState &state = context.state;
    if (record.isCommandOrInterruption || handleTaskNotification(record.taskNotificationID, context))
        return;
    if (!context.isSubagent && record.relayTargetAgentID) {
        state.relayedAgentIDs.insert(*record.relayTargetAgentID);
        ++state.pendingRelayAcknowledgements;
        return;
    }
    if (record.isClarificationAnswer)
        return;
    const QString &key = record.key;
    if (state.approvalRetryKey && !key.isEmpty() && key == *state.approvalRetryKey) {
        state.approvalRetryKey.reset();
        return;
    }
    if (!key.isEmpty())
        state.lastUserMessageKey = key;
    // A new turn: the steps of one that opened no run are not a later run's.
    state.pendingSteps.clear();
    NewMessage message;
    message.role = ChatMessage::Role::User;
    message.text = std::move(record.split.body);
    message.attachmentPaths = std::move(record.split.paths);
    message.selectedSkills = std::move(record.selectedSkills);
    message.executionMode = record.isGauntlet ? ChatExecutionMode::Gauntlet : ChatExecutionMode::Standard;
    appendTranscriptMessage(std::move(message), context);
}

// A system or progress record as a plain message of that role; a SubagentStop hook first ends the
// run of a subagent thread.
void applyStatusRecord(PreparedClaudeRecord::Status &record, RecordContext &context)
{
    if (record.hookStopsSubagent && context.isSubagent && context.state.openRun)
        finishOpenRun(context.timestamp, context);
    if (handleTaskNotification(record.text.taskNotificationID, context))
        return;
    NewMessage message;
    message.role = record.role;
    message.text = std::move(record.text.text);
    appendTranscriptMessage(std::move(message), context);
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

} // namespace

PreparedClaudeRecord prepareClaudeRecord(const QJsonObject &record, const ClaudeThreadSummary &thread)
{
    return prepareRecord<QtJson>(QJsonValue(record), thread);
}

PreparedClaudeRecord prepareClaudeRecord(simdjson::dom::element record, const ClaudeThreadSummary &thread)
{
    return prepareRecord<SimdJson>(record, thread);
}

void applyClaudeRecord(PreparedClaudeRecord &record, const ClaudeThreadSummary &thread,
    const TranscriptHistoryWindow &window, TranscriptParseState &state)
{
    const bool isSubagent = thread.kind == ClaudeThreadKind::Subagent;
    if (!isSubagent && record.isSidechain)
        return;
    const std::optional<QString> &uuid = record.uuid;
    if (isSubagent && uuid && !uuid->isEmpty()) {
        if (state.seenRecordUUIDs.contains(*uuid))
            return;
        state.seenRecordUUIDs.insert(*uuid);
    }
    if (record.contextTokens)
        state.latestContextTokens = record.contextTokens;

    QString baseID = uuid ? *uuid : thread.sessionID + u'-' + QString::number(state.messageCounter);
    if (record.isCompaction)
        baseID.prepend("compact-"_L1);

    RecordContext context{ .thread = thread,
        .window = window,
        .state = state,
        .baseID = std::move(baseID),
        .timestamp = std::move(record.timestamp),
        .isSubagent = isSubagent };

    std::visit(
        [&context]<class Body>(Body &body) {
            if constexpr (std::is_same_v<Body, PreparedClaudeRecord::Assistant>)
                applyAssistantRecord(body, context);
            else if constexpr (std::is_same_v<Body, PreparedClaudeRecord::ToolResults>)
                applyToolResults(body, context);
            else if constexpr (std::is_same_v<Body, PreparedClaudeRecord::UserText>)
                applyUserText(body, context);
            else if constexpr (std::is_same_v<Body, PreparedClaudeRecord::Status>)
                applyStatusRecord(body, context);
        },
        record.body);
}

void parseClaudeTranscript(const QJsonObject &record, const ClaudeThreadSummary &thread,
    const TranscriptHistoryWindow &window, TranscriptParseState &state)
{
    PreparedClaudeRecord prepared = prepareClaudeRecord(record, thread);
    applyClaudeRecord(prepared, thread, window, state);
}

void parseClaudeTranscript(simdjson::dom::element record, const ClaudeThreadSummary &thread,
    const TranscriptHistoryWindow &window, TranscriptParseState &state)
{
    PreparedClaudeRecord prepared = prepareClaudeRecord(record, thread);
    applyClaudeRecord(prepared, thread, window, state);
}

QList<AssistantTextLogLine> assistantTextLogLines(const QString &text)
{
    // Line breaks are any of the newline characters (the empty line a "\r\n" pair leaves between
    // its halves is dropped like every empty line).
    QList<AssistantTextLogLine> lines;
    for (const QStringView line : PlainText::splitLines(text, PlainText::CrLf::TwoBreaks)) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        lines.append(
            { .text = trimmed.toString(), .keyHash = LoggedTimelineKeys::keyHash(trimmed), .entryID = randomID() });
    }
    return lines;
}

void appendAssistantTextLogLines(const QString &text, const QDateTime &timestamp, TranscriptRunAccumulator &run)
{
    appendAssistantTextLogLines(assistantTextLogLines(text), timestamp, run);
}

void appendAssistantTextLogLines(
    QList<AssistantTextLogLine> lines, const QDateTime &timestamp, TranscriptRunAccumulator &run)
{
    for (AssistantTextLogLine &line : lines) {
        if (run.assistantTextKeys.contains(line.keyHash, line.text, run.logEntries))
            continue; // a line logged before
        run.assistantTextKeys.insert(line.keyHash, run.logEntries.size());
        run.logEntries.append({ .id = std::move(line.entryID),
            .timestamp = timestamp,
            .kind = AgentRunLogKind::AssistantText,
            .text = std::move(line.text),
            .detailText = std::nullopt });
    }
}

void appendMilestoneLogEntry(const QString &text, const QDateTime &timestamp, TranscriptRunAccumulator &run)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    const size_t keyHash = LoggedTimelineKeys::keyHash(trimmed);
    if (run.milestoneKeys.contains(keyHash, trimmed, run.logEntries))
        return;
    run.milestoneKeys.insert(keyHash, run.logEntries.size());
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
    // Equal times keep the transcript's order. Entries come mostly in time order already; the list
    // stays shared with the run's unless it has to be sorted.
    const auto earlier = [](const AgentRunLogEntry &a, const AgentRunLogEntry &b) { return a.timestamp < b.timestamp; };
    if (!std::ranges::is_sorted(std::as_const(record.logEntries), earlier))
        std::ranges::stable_sort(record.logEntries, earlier);
    record.isLogTruncated = false;
    record.finalSummary = editSummaryText(run, synthesize, files, additions, deletions);
    record.fileSummary = { .files = files.size(), .additions = additions, .deletions = deletions };
    record.editedFiles = std::move(files);
    if (!run.inlineDiffsByPath.isEmpty())
        record.persistedInlineDiffLinesByPath = run.inlineDiffsByPath;
    return record;
}

} // namespace ClaudeStorageService
