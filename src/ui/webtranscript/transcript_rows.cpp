#include "ui/webtranscript/transcript_rows.h"

#include "model/message_text.h"
#include "model/plan_run_visibility.h"
#include "model/run_timeline_digest.h"
#include "model/transcript_markup.h"
#include "model/uuid_text.h"
#include "ui/webtranscript/html/narrative_text.h"

#include <QSet>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace TranscriptRows {

namespace {

bool isPlain(const ChatMessage &message)
{
    return std::holds_alternative<ChatMessage::Plain>(message.displayKind);
}

bool isNoResponseAnswer(const ChatMessage &message)
{
    if (message.role != ChatMessage::Role::Assistant || !isPlain(message))
        return false;
    const QString text = message.text.trimmed().toLower();
    return text == "no response requested."_L1 || text == "no response requested"_L1;
}

bool isLocalCommandEcho(const ChatMessage &message)
{
    return message.role == ChatMessage::Role::User && isPlain(message)
        && TranscriptMarkup::isClaudeLocalCommandMarkup(message.text);
}

bool isHiddenRun(const ChatMessage &message)
{
    const AgentRunRecord *run = message.agentRun();
    return run && !run->showsInlineChatDisplay;
}

bool isLiveRun(const AgentRunRecord &record, const QHash<QString, bool> &runLiveStateByRunID)
{
    if (const auto found = runLiveStateByRunID.constFind(record.runID); found != runLiveStateByRunID.constEnd())
        return *found;
    if (const auto found = runLiveStateByRunID.constFind(record.id); found != runLiveStateByRunID.constEnd())
        return *found;
    return record.status == AgentRunStatus::Running;
}

// The message that stands for `source` with a run record that took in narration.
ChatMessage mergedRunMessage(const ChatMessage &source, AgentRunRecord record)
{
    ChatMessage merged;
    merged.id = source.id;
    merged.role = source.role;
    merged.timestamp = source.timestamp;
    merged.sourceAssistantMessageID = source.sourceAssistantMessageID;
    merged.text = record.finalSummary;
    merged.displayKind = ChatMessage::AgentRun{ std::move(record) };
    return merged;
}

// Appends the buffered messages as rows of their own unless a live run takes them.
void flushNarration(
    QList<ChatMessage> &buffer, QList<ChatMessage> &rows, const QHash<QString, bool> &runLiveStateByRunID)
{
    if (buffer.isEmpty() || attachNarrationToLiveRun(buffer, rows, runLiveStateByRunID))
        return;
    rows.append(buffer);
    buffer.clear();
}

bool sameSource(const ChatMessage &answer, const AgentRunRecord &run)
{
    if (!answer.sourceAssistantMessageID || !run.assistantMessageID)
        return false;
    const QString source = answer.sourceAssistantMessageID->trimmed();
    return !source.isEmpty() && source == run.assistantMessageID->trimmed();
}

QString echoKey(const QString &text)
{
    return MessageText::lowercasedWithoutWhitespace(
        MessageText::collapseRepeatedText(MessageText::stripWritingDirective(text)));
}

bool isSummaryEcho(const ChatMessage &answer, const AgentRunRecord &run)
{
    const bool fromRun = sameSource(answer, run);
    const QString answerKey = echoKey(answer.text);
    if (answerKey.size() < 24)
        return fromRun;
    const QString summaryKey = echoKey(run.finalSummary);
    if (!summaryKey.isEmpty()
        && (answerKey == summaryKey || summaryKey.contains(answerKey) || answerKey.contains(summaryKey)))
        return true;
    return MessageText::isNearDuplicateText(answer.text, run.finalSummary) || fromRun;
}

bool hasFileChanges(const AgentRunRecord &run)
{
    return run.fileSummary.files >= 1 || !run.editedFiles.isEmpty();
}

} // namespace

QList<ChatMessage> transcriptRows(const QList<ChatMessage> &messages, const QHash<QString, bool> &runLiveStateByRunID)
{
    QList<ChatMessage> rows;
    rows.reserve(messages.size());
    QList<ChatMessage> buffer;
    for (const ChatMessage &message : messages) {
        if (isNoResponseAnswer(message) || isLocalCommandEcho(message) || isHiddenRun(message))
            continue;
        if (message.isInterimNarration || isNarrationOnlyAssistantMessage(message)) {
            buffer.append(message);
            continue;
        }
        if (const AgentRunRecord *run = message.agentRun(); run && !buffer.isEmpty()) {
            rows.append(mergedRunMessage(message, runRecordMergingNarration(*run, buffer)));
            buffer.clear();
            continue;
        }
        flushNarration(buffer, rows, runLiveStateByRunID);
        rows.append(message);
    }
    flushNarration(buffer, rows, runLiveStateByRunID);
    return removingSummaryEchoes(removingSupersededPlanRuns(rows));
}

bool attachNarrationToLiveRun(
    QList<ChatMessage> &buffer, QList<ChatMessage> &rows, const QHash<QString, bool> &runLiveStateByRunID)
{
    if (buffer.isEmpty())
        return true;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const AgentRunRecord *run = rows[i].agentRun();
        if (!run || !isLiveRun(*run, runLiveStateByRunID))
            continue;
        rows[i] = mergedRunMessage(rows[i], runRecordMergingNarration(*run, buffer));
        buffer.clear();
        return true;
    }
    return false;
}

AgentRunRecord runRecordMergingNarration(const AgentRunRecord &record, const QList<ChatMessage> &messages)
{
    QSet<QString> seen;
    for (const AgentRunLogEntry &entry : record.logEntries) {
        if (entry.kind == AgentRunLogKind::AssistantText)
            seen.insert(MessageText::normalizedComparisonText(entry.text));
    }
    AgentRunRecord merged = record;
    for (const ChatMessage &message : messages) {
        // A text block the run's answer holds as a paragraph of its own (a plan run's answer keeps
        // the text it wrote before a plan tool) is answer, not a step: as a step it would leave it.
        if (RunTimelineDigest::holdsParagraph(record.finalSummary, message.text))
            continue;
        const QStringList lines = message.isInterimNarration ? QStringList{ message.text.trimmed() }
                                                             : NarrativeText::narrativeLines(message.text);
        for (const QString &line : lines) {
            const QString key = MessageText::normalizedComparisonText(line);
            if (key.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            merged.logEntries.append({ UuidText::random(), message.timestamp.value_or(record.startedAt),
                AgentRunLogKind::AssistantText, line, std::nullopt });
        }
    }
    return merged;
}

bool isNarrationOnlyAssistantMessage(const ChatMessage &message)
{
    if (message.role != ChatMessage::Role::Assistant || !isPlain(message))
        return false;
    const QStringList narrative = NarrativeText::narrativeLines(message.text);
    if (narrative.isEmpty())
        return false;
    qsizetype nonBlank = 0;
    for (const QStringView line : QStringView(message.text).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            ++nonBlank;
    }
    return nonBlank == narrative.size();
}

std::optional<QString> latestPlanRunID(const QList<ChatMessage> &rows)
{
    const AgentRunRecord *latest = nullptr;
    for (const ChatMessage &row : rows) {
        const AgentRunRecord *run = row.agentRun();
        if (!run || !run->showsInlineChatDisplay || !isPlanLikeRunRecord(*run))
            continue;
        if (!latest || run->startedAt >= latest->startedAt)
            latest = run;
    }
    return latest ? std::optional(latest->runID) : std::nullopt;
}

QList<ChatMessage> removingSupersededPlanRuns(const QList<ChatMessage> &rows)
{
    const std::optional<QString> latest = latestPlanRunID(rows);
    if (!latest)
        return rows;
    // The first row that carries each run id, for runs that start together.
    QHash<QString, qsizetype> firstRowOfRun;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (const AgentRunRecord *run = rows[i].agentRun())
            firstRowOfRun.insert(run->runID, firstRowOfRun.value(run->runID, i));
    }
    const auto isSupersededLatest = [&](qsizetype at, const AgentRunRecord &plan) {
        bool laterPlan = false;
        for (const ChatMessage &row : rows) {
            if (row.role == ChatMessage::Role::User && row.timestamp && *row.timestamp > plan.startedAt
                && row.text.toLower().contains("clarification answer"_L1))
                return true;
            const AgentRunRecord *run = row.agentRun();
            if (!run || run->runID == plan.runID)
                continue;
            const qint64 after = plan.startedAt.msecsTo(run->startedAt);
            const bool later = after > 0 || (std::abs(after) <= 1 && firstRowOfRun.value(run->runID) > at);
            laterPlan = laterPlan || (later && isPlanLikeRunRecord(*run));
        }
        return laterPlan;
    };
    QList<ChatMessage> kept;
    kept.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const AgentRunRecord *run = rows[i].agentRun();
        if (run && isPlanLikeRunRecord(*run) && leavesWhenOvertaken(*run)
            && (run->runID != *latest || isSupersededLatest(i, *run)))
            continue;
        kept.append(rows[i]);
    }
    return kept;
}

QList<ChatMessage> removingSummaryEchoes(const QList<ChatMessage> &rows)
{
    QList<ChatMessage> kept;
    kept.reserve(rows.size());
    const AgentRunRecord *last = nullptr; // the run an answer may repeat
    for (const ChatMessage &row : rows) {
        if (row.role == ChatMessage::Role::User) {
            last = nullptr;
        } else if (const AgentRunRecord *run = row.agentRun()) {
            last = hasFileChanges(*run) ? run : nullptr;
        } else if (row.role == ChatMessage::Role::Assistant && isPlain(row) && last) {
            if (isSummaryEcho(row, *last))
                continue;
            last = nullptr;
        }
        kept.append(row);
    }
    return kept;
}

} // namespace TranscriptRows
