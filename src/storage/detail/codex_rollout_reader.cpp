#include "storage/detail/codex_rollout_reader.h"

#include "json/json_access.h"
#include "json/json_readers.h"
#include "model/json_date.h"
#include "model/prompt_literals.h"
#include "storage/codex_model_catalog.h"
#include "storage/detail/codex_image_import.h"
#include "storage/detail/codex_session_summary.h"
#include "storage/detail/transcript_line_reader.h"
#include "storage/detail/transcript_records.h"
#include "storage/detail/transcript_scan.h"
#include "storage/user_message_cleanup.h"

#include <QJsonArray>

#include <array>

using namespace Qt::StringLiterals;
using JsonAccess::SimdJson;
using Element = simdjson::dom::element;

namespace ClaudeStorageService {

namespace {

// A tail window reads at least this much of a rollout.
constexpr qint64 minimumCodexTailWindowBytes = 12 * 1024 * 1024;
// Only lines that name one of the handled record or item types this early are decoded.
constexpr qsizetype prefilterBytes = 512;

bool passesPrefilter(QByteArrayView line)
{
    static constexpr std::array markers{ QByteArrayView("\"message\""), QByteArrayView("\"reasoning\""),
        QByteArrayView("\"turn_context\""), QByteArrayView("\"custom_tool_call_output\""),
        QByteArrayView("\"function_call_output\"") };
    const QByteArrayView head = line.first(std::min(line.size(), prefilterBytes));
    return std::ranges::any_of(markers, [head](QByteArrayView marker) { return head.contains(marker); });
}

std::optional<QString> nonEmptyString(const Element &object, QLatin1StringView key)
{
    auto text = JsonAccess::stringMember<SimdJson>(object, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

QString messageID(const ClaudeThreadSummary &thread, qint64 number)
{
    return thread.sessionID + "-codex-"_L1 + QString::number(number);
}

void applyHistoryWindow(const ThreadMessageLoadOptions &options, CodexLoadState &state)
{
    if (options.messageLimit && state.messages.size() >= *options.messageLimit)
        state.messages.remove(0, std::min(state.messages.size(), options.messageTrimBatch));
}

ChatMessage plainMessage(ChatMessage::Role role, QString text, std::optional<QDateTime> time, QStringList attachments,
    const CodexLoadState &state, const ClaudeThreadSummary &thread)
{
    ChatMessage message;
    message.id = messageID(thread, state.messageCounter);
    message.role = role;
    message.text = std::move(text);
    message.timestamp = std::move(time);
    message.attachmentPaths = std::move(attachments);
    message.reasoningEffort = state.currentEffort;
    message.modelLabel = state.currentModelLabel;
    return message;
}

void addPlainMessage(ChatMessage message, const ThreadMessageLoadOptions &options, CodexLoadState &state)
{
    applyHistoryWindow(options, state);
    state.messages.append(std::move(message));
    ++state.messageCounter;
}

void appendLogEntry(QLatin1StringView kind, QString text, const QDateTime &time, const ClaudeThreadSummary &thread,
    CodexLoadState &state)
{
    state.pendingLogEntries.append(
        { .id = u"%1-codex-%2-%3-%4"_s.arg(thread.sessionID, kind, QString::number(state.messageCounter),
              QString::number(state.pendingLogEntries.size())),
            .timestamp = time,
            .kind = AgentRunLogKind::AssistantText,
            .text = std::move(text),
            .detailText = std::nullopt });
}

void applyTurnContext(const QJsonObject &payload, const ThreadMessageLoadOptions &options,
    const ClaudeThreadSummary &thread, CodexLoadState &state)
{
    if (state.hasPendingRun())
        flushCodexRun(QString(), std::nullopt, options, thread, state);
    QJsonObject settings;
    if (const auto mode = JsonAccess::object(payload, "collaboration_mode"_L1))
        settings = JsonAccess::object(*mode, "settings"_L1).value_or(QJsonObject());

    // The first of the keys that is present decides, whatever its value.
    std::optional<QJsonValue> effort;
    if (payload.contains("effort"_L1))
        effort = payload.value("effort"_L1);
    else if (payload.contains("reasoning_effort"_L1))
        effort = payload.value("reasoning_effort"_L1);
    else if (settings.contains("reasoning_effort"_L1))
        effort = settings.value("reasoning_effort"_L1);
    state.currentEffort = effort && effort->isString() ? parseClaudeEffort(effort->toString()) : std::nullopt;

    const QJsonValue model = payload.contains("model"_L1) ? payload.value("model"_L1) : settings.value("model"_L1);
    state.currentModelLabel = model.isString() ? std::optional(codexModelLabel(model.toString())) : std::nullopt;
}

void applyUserMessage(const QJsonObject &payload, const QString &text, const QString &itemKey,
    const QDateTime &recordTime, const ThreadMessageLoadOptions &options, const ClaudeThreadSummary &thread,
    CodexLoadState &state)
{
    if (isInjectedContextMessage(text))
        return;
    flushCodexRun(QString(), std::nullopt, options, thread, state);
    const QString trimmed = text.trimmed();
    QList<ChatMessage::SelectedSkill> skills = transcriptSelectedSkills(trimmed);
    const bool gauntlet
        = trimmed.contains(PromptLiterals::gauntletOpen) && trimmed.contains(PromptLiterals::gauntletClose);
    const AttachedFilesSplit split = splitAttachedFiles(userMessageDisplayText(trimmed));
    QString display = split.body.trimmed();
    const QStringList images = CodexCLIService::importEmbeddedImages(payload, trimmed, thread.sessionID, itemKey);
    QStringList attachments = CodexCLIService::uniqueNonEmptyPaths(split.paths + images);
    if (display.isEmpty() && attachments.isEmpty())
        return;
    ChatMessage message
        = plainMessage(ChatMessage::Role::User, std::move(display), recordTime, std::move(attachments), state, thread);
    message.selectedSkills = std::move(skills);
    message.executionMode = gauntlet ? ChatExecutionMode::Gauntlet : ChatExecutionMode::Standard;
    addPlainMessage(std::move(message), options, state);
}

// A "response_item" line. Tool output matters only for the images it carries, read in place from
// the line; a line that names no image is passed over without reading its payload. Messages and
// reasoning are read as Qt JSON.
void applyResponseItem(QByteArrayView line, const Element &record, const Element &rawPayload,
    const ThreadMessageLoadOptions &options, const ClaudeThreadSummary &thread, CodexLoadState &state)
{
    const QString type = JsonAccess::stringMember<SimdJson>(rawPayload, "type"_L1).value_or(QString());
    if ((type == "custom_tool_call_output"_L1 || type == "function_call_output"_L1)
        && !line.contains(QByteArrayView("\"image_url\"")))
        return;

    const std::optional<QString> timestamp = nonEmptyString(record, "timestamp"_L1);
    const QDateTime recordTime
        = (timestamp ? parseTranscriptTimestamp(*timestamp) : std::nullopt).value_or(JsonDate::distantPast());

    if (type == "custom_tool_call_output"_L1 || type == "function_call_output"_L1) {
        const QString itemKey = nonEmptyString(rawPayload, "id"_L1)
                                    .or_else([&] { return nonEmptyString(rawPayload, "call_id"_L1); })
                                    .or_else([&] { return timestamp; })
                                    .value_or(u"tool-output-"_s + QString::number(state.messageCounter));
        const QStringList images = CodexCLIService::importGeneratedImages(rawPayload, thread.sessionID, itemKey);
        if (!images.isEmpty()) {
            state.pendingAttachmentPaths = CodexCLIService::uniqueNonEmptyPaths(state.pendingAttachmentPaths + images);
            if (!state.pendingRunStart)
                state.pendingRunStart = recordTime;
        }
        return;
    }
    if (type != "reasoning"_L1 && type != "message"_L1)
        return;
    const QJsonObject payload = SimdJson::toQt(rawPayload).toObject();
    if (type == "reasoning"_L1) {
        if (QString text = codexReasoningText(payload); !text.isEmpty())
            appendLogEntry("thinking"_L1, std::move(text), recordTime, thread, state);
        return;
    }

    const auto role = JsonAccess::string(payload, "role"_L1);
    if (!role)
        return;
    const QString itemKey = nonEmptyString(rawPayload, "id"_L1)
                                .or_else([&] { return timestamp; })
                                .value_or(u"message-"_s + QString::number(state.messageCounter));
    QString text = codexMessageText(payload);
    if (*role == "user"_L1) {
        applyUserMessage(payload, stripConversationHandoff(text), itemKey, recordTime, options, thread, state);
        return;
    }
    if (*role != "assistant"_L1)
        return;
    QString trimmed = text.trimmed();
    if (JsonAccess::string(payload, "phase"_L1) == "commentary"_L1) {
        if (!trimmed.isEmpty())
            appendLogEntry("commentary"_L1, std::move(trimmed), recordTime, thread, state);
        return;
    }
    if (trimmed.isEmpty())
        return;
    if (state.hasPendingRun()) {
        flushCodexRun(trimmed, recordTime, options, thread, state);
        return;
    }
    addPlainMessage(
        plainMessage(ChatMessage::Role::Assistant, std::move(trimmed), recordTime, {}, state, thread), options, state);
}

// Applies one parsed line of the rollout.
void applyRecord(QByteArrayView line, const Element &record, const ThreadMessageLoadOptions &options,
    const ClaudeThreadSummary &thread, CodexLoadState &state)
{
    const auto payload = JsonAccess::objectMember<SimdJson>(record, "payload"_L1);
    if (!payload)
        return;
    const auto type = JsonAccess::stringMember<SimdJson>(record, "type"_L1);
    if (type == "turn_context"_L1)
        applyTurnContext(SimdJson::toQt(*payload).toObject(), options, thread, state);
    else if (type == "response_item"_L1)
        applyResponseItem(line, record, *payload, options, thread, state);
}

ThreadMessagesLoadResult readCodexRollout(const ClaudeThreadSummary &thread, const ThreadMessageLoadOptions &options)
{
    std::optional<qint64> window;
    if (options.tailWindowBytes)
        window = std::max(*options.tailWindowBytes, minimumCodexTailWindowBytes);
    TranscriptLineReader reader(thread.transcriptPath, options.readChunkBytes, window);
    if (!reader.isOpen())
        return {};
    CodexLoadState state;
    TranscriptScan::Scanner scanner;
    while (const auto line = reader.nextLine()) {
        if (!passesPrefilter(*line))
            continue;
        if (const auto record = scanner.parse(TranscriptScan::PaddedText(line->data(), size_t(line->size()))))
            applyRecord(*line, *record, options, thread, state);
    }
    flushCodexRun(QString(), std::nullopt, options, thread, state);

    if (state.messages.isEmpty() && reader.startOffset() != 0 && thread.messageCount > 0) {
        ThreadMessageLoadOptions whole = options;
        whole.tailWindowBytes.reset();
        return readCodexRollout(thread, whole);
    }
    return { .messages = std::move(state.messages), .cliContextInputTokens = std::nullopt, .transcriptRunRecords = {} };
}

} // namespace

ThreadMessagesLoadResult loadCodexRollout(const ClaudeThreadSummary &thread, const ThreadMessageLoadOptions &options)
{
    return readCodexRollout(thread, options);
}

void flushCodexRun(const QString &finalText, const std::optional<QDateTime> &fallbackTime,
    const ThreadMessageLoadOptions &options, const ClaudeThreadSummary &thread, CodexLoadState &state)
{
    if (!state.hasPendingRun())
        return;
    applyHistoryWindow(options, state);
    const std::optional<QDateTime> firstLogTime
        = state.pendingLogEntries.isEmpty() ? std::nullopt : std::optional(state.pendingLogEntries.first().timestamp);
    const std::optional<QDateTime> lastLogTime
        = state.pendingLogEntries.isEmpty() ? std::nullopt : std::optional(state.pendingLogEntries.last().timestamp);
    const QDateTime start = firstLogTime.or_else([&] { return state.pendingRunStart; })
                                .or_else([&] { return fallbackTime; })
                                .value_or(JsonDate::distantPast());
    const QDateTime finish = fallbackTime.or_else([&] { return lastLogTime; })
                                 .or_else([&] { return state.pendingRunStart; })
                                 .value_or(start);

    ChatMessage message = plainMessage(
        ChatMessage::Role::Assistant, finalText, finish, std::move(state.pendingAttachmentPaths), state, thread);
    if (!state.pendingLogEntries.isEmpty()) {
        AgentRunRecord record;
        record.id = message.id;
        record.runID = thread.sessionID + "-codex-run-"_L1 + QString::number(state.messageCounter);
        record.messageID = message.id;
        record.showsInlineChatDisplay = true;
        record.sessionID = thread.sessionID;
        record.startedAt = start;
        record.finishedAt = finish;
        record.durationSeconds = std::max<qint64>(start.msecsTo(finish), 0) / 1000.0;
        record.status = AgentRunStatus::Completed;
        record.currentActivity = AgentActivityLabel::Summarizing;
        record.activityHistory = { AgentActivityLabel::Thinking, AgentActivityLabel::Summarizing };
        record.logEntries = std::move(state.pendingLogEntries);
        record.finalSummary = finalText;
        record.modelProvider = thread.provider;
        record.modelLabel = state.currentModelLabel;
        if (state.currentEffort) {
            record.reasoningLabel = displayName(*state.currentEffort);
            record.reasoningTint = rawValue(energyTint(*state.currentEffort));
        }
        message.displayKind = ChatMessage::AgentRun{ std::move(record) };
    }
    state.messages.append(std::move(message));
    state.pendingLogEntries.clear();
    state.pendingAttachmentPaths.clear();
    state.pendingRunStart.reset();
    ++state.messageCounter;
}

QString codexReasoningText(const QJsonObject &payload)
{
    for (const QLatin1StringView key : { "summary"_L1, "content"_L1 }) {
        const QJsonValue value = payload.value(key);
        if (!value.isArray())
            continue;
        const QJsonArray items = value.toArray();
        if (!std::ranges::all_of(items, [](const QJsonValue &item) { return item.isObject(); }))
            continue;
        QStringList texts;
        for (const QJsonValue &item : items) {
            if (const auto text = JsonAccess::string(item.toObject(), "text"_L1))
                texts.append(*text);
        }
        QString joined = texts.join(u'\n').trimmed();
        if (!joined.isEmpty())
            return joined;
    }
    return JsonAccess::string(payload, "text"_L1).value_or(QString()).trimmed();
}

QString stripConversationHandoff(const QString &text)
{
    const qsizetype close = text.lastIndexOf(PromptLiterals::handoffClose);
    if (close < 0)
        return text;
    QString after = text.mid(close + PromptLiterals::handoffClose.size()).trimmed();
    return after.isEmpty() ? text : after;
}

} // namespace ClaudeStorageService
