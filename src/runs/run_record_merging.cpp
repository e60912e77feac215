#include "runs/run_record_merging.h"

#include "model/message_text.h"
#include "model/plain_text.h"
#include "model/text_order.h"
#include "runs/run_keys.h"
#include "runs/run_record_index.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace RunRecordMerging {

namespace {

QString key(const QString &text)
{
    return MessageText::lowercasedWithoutWhitespace(text);
}

bool hasCounts(const AgentRunSummary &summary)
{
    return summary.files != 0 || summary.additions != 0 || summary.deletions != 0;
}

// The entries a copy logged itself, without the steps read back from a transcript.
qsizetype ownLogEntryCount(const AgentRunRecord &record)
{
    return std::ranges::count_if(
        record.logEntries, [](const AgentRunLogEntry &entry) { return !isReadBackStep(entry); });
}

// The donor's log takes the place of the kept copy's when the kept one has none of its own and the
// donor has: the steps a transcript reads back fill a copy that logged nothing, and never stand in
// for the steps a copy saved as its run streamed.
bool takesDonorLog(const AgentRunRecord &kept, const AgentRunRecord &donor)
{
    if (donor.logEntries.isEmpty())
        return false;
    return kept.logEntries.isEmpty() || (ownLogEntryCount(kept) == 0 && ownLogEntryCount(donor) > 0);
}

bool hasInlineDiffs(const AgentRunRecord &record)
{
    return record.persistedInlineDiffLinesByPath && !record.persistedInlineDiffLinesByPath->isEmpty();
}

// The trimmed text when it has strictly more line breaks than the trimmed summary, else the
// summary as it was given.
QString withMoreLineBreaks(const QString &summary, const QString &trimmedSummary, const QString &trimmedText)
{
    return PlainText::lineBreakCount(trimmedText, PlainText::CrLf::OneBreak)
            > PlainText::lineBreakCount(trimmedSummary, PlainText::CrLf::OneBreak)
        ? trimmedText
        : summary;
}

} // namespace

QString trimmedText(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

QDateTime recordDate(const AgentRunRecord &record)
{
    return record.finishedAt.value_or(record.startedAt);
}

bool agentRunRecordPrecedes(const AgentRunRecord &a, const AgentRunRecord &b)
{
    const QDateTime dateA = recordDate(a);
    const QDateTime dateB = recordDate(b);
    if (dateA != dateB)
        return dateA < dateB;
    // The run files keep whole seconds, so a run cut short by the next message often ends in the
    // second that next run ends in: the one that began first comes first.
    if (a.startedAt != b.startedAt)
        return a.startedAt < b.startedAt;
    return textPrecedes(RunKeys::effectiveRunID(a), RunKeys::effectiveRunID(b));
}

int agentRunRecordCompletenessScore(const AgentRunRecord &record)
{
    int score = int(ownLogEntryCount(record)) * 12 + int(record.editedFiles.size()) * 4;
    if (!trimmedText(record.assistantMessageID).isEmpty())
        score += 70;
    if (!key(record.finalSummary).isEmpty())
        score += 18;
    if (hasCounts(record.fileSummary))
        score += 14;
    if (record.status != AgentRunStatus::Running)
        score += 6;
    if (record.finishedAt)
        score += 3;
    return score;
}

AgentRunRecord mergedAgentRunRecord(const AgentRunRecord &a, const AgentRunRecord &b)
{
    const int scoreA = agentRunRecordCompletenessScore(a);
    const int scoreB = agentRunRecordCompletenessScore(b);
    const bool bWins = scoreB > scoreA || (scoreB == scoreA && recordDate(b) > recordDate(a));
    AgentRunRecord merged = bWins ? b : a;
    const AgentRunRecord &donor = bWins ? a : b;

    if (trimmedText(merged.sessionID).isEmpty())
        merged.sessionID = donor.sessionID;
    if (trimmedText(merged.assistantMessageID).isEmpty())
        merged.assistantMessageID = donor.assistantMessageID;
    if (merged.messageID.trimmed().isEmpty())
        merged.messageID = donor.messageID;
    if (takesDonorLog(merged, donor))
        merged.logEntries = donor.logEntries;
    if (merged.finalSummary.trimmed().isEmpty())
        merged.finalSummary = donor.finalSummary;
    if (merged.editedFiles.isEmpty() && !donor.editedFiles.isEmpty())
        merged.editedFiles = donor.editedFiles;
    if (!hasCounts(merged.fileSummary) && hasCounts(donor.fileSummary))
        merged.fileSummary = donor.fileSummary;
    if (!hasInlineDiffs(merged) && hasInlineDiffs(donor))
        merged.persistedInlineDiffLinesByPath = donor.persistedInlineDiffLinesByPath;
    if (!merged.diffBaselineRef)
        merged.diffBaselineRef = donor.diffBaselineRef;
    if (!merged.diffFinalRef)
        merged.diffFinalRef = donor.diffFinalRef;
    if (!merged.finishedAt)
        merged.finishedAt = donor.finishedAt;
    // A copy read back from the agent's files counts from its first step, later than the run began:
    // the run lasted as long as the longer copy says.
    if (!merged.durationSeconds || (donor.durationSeconds && *donor.durationSeconds > *merged.durationSeconds))
        merged.durationSeconds = donor.durationSeconds;
    if (merged.status == AgentRunStatus::Running && donor.status != AgentRunStatus::Running)
        merged.status = donor.status;
    if (donor.activityHistory.size() > merged.activityHistory.size())
        merged.activityHistory = donor.activityHistory;
    merged.showsInlineChatDisplay = a.showsInlineChatDisplay || b.showsInlineChatDisplay;
    return merged;
}

bool agentRunRecordsMatch(const AgentRunRecord &a, const AgentRunRecord &b)
{
    return RunRecordIndex::areSameRun(a, b);
}

RunRecordIndex deduplicatedAgentRunRecordIndex(const QList<AgentRunRecord> &records)
{
    QList<AgentRunRecord> shown;
    for (const AgentRunRecord &record : records) {
        if (record.showsInlineChatDisplay)
            shown.append(record);
    }
    std::stable_sort(shown.begin(), shown.end(), agentRunRecordPrecedes);

    RunRecordIndex result;
    for (const AgentRunRecord &record : std::as_const(shown)) {
        if (const qsizetype same = result.firstSameRun(record); same >= 0)
            result.replace(same, mergedAgentRunRecord(result.records()[same], record));
        else
            result.append(record);
    }
    return result;
}

QList<AgentRunRecord> deduplicatedAgentRunRecords(const QList<AgentRunRecord> &records)
{
    return deduplicatedAgentRunRecordIndex(records).records();
}

QList<AgentRunRecord> mergeRunRecords(const QList<AgentRunRecord> &stored, const QList<AgentRunRecord> &transcript)
{
    if (transcript.isEmpty())
        return stored;

    QHash<QString, qsizetype> positionByAssistantID;
    for (qsizetype index = 0; index < stored.size(); ++index) {
        const QString assistantID = trimmedText(stored[index].assistantMessageID);
        if (!assistantID.isEmpty())
            positionByAssistantID.insert(assistantID, index);
    }

    QList<AgentRunRecord> result = stored;
    for (const AgentRunRecord &record : transcript) {
        const QString assistantID = trimmedText(record.assistantMessageID);
        const auto position
            = assistantID.isEmpty() ? positionByAssistantID.cend() : positionByAssistantID.constFind(assistantID);
        if (position == positionByAssistantID.cend()) {
            if (!assistantID.isEmpty())
                positionByAssistantID.insert(assistantID, result.size());
            result.append(record);
            continue;
        }
        AgentRunRecord &kept = result[*position];
        if (takesDonorLog(kept, record))
            kept.logEntries = record.logEntries;
        if (kept.editedFiles.isEmpty() && kept.fileSummary.files <= 0
            && (!record.editedFiles.isEmpty() || record.fileSummary.files > 0)) {
            kept.editedFiles = record.editedFiles;
            kept.fileSummary = record.fileSummary;
        }
        if (!hasInlineDiffs(kept) && hasInlineDiffs(record))
            kept.persistedInlineDiffLinesByPath = record.persistedInlineDiffLinesByPath;
        if (kept.finalSummary.trimmed().isEmpty())
            kept.finalSummary = record.finalSummary;
    }
    std::stable_sort(result.begin(), result.end(), agentRunRecordStartPrecedes);
    return result;
}

QString mergedRunText(const QString &summary, const QString &text)
{
    const QString trimmedIncoming = text.trimmed();
    if (trimmedIncoming.isEmpty())
        return summary;
    const QString trimmedSummary = summary.trimmed();
    if (trimmedSummary.isEmpty())
        return trimmedIncoming;
    if (trimmedSummary == trimmedIncoming || trimmedSummary.contains(trimmedIncoming))
        return summary;
    if (trimmedIncoming.contains(trimmedSummary))
        return trimmedIncoming;

    const QString summaryKey = key(trimmedSummary);
    const QString textKey = key(trimmedIncoming);
    if (!summaryKey.isEmpty() && !textKey.isEmpty()) {
        if (summaryKey == textKey)
            return withMoreLineBreaks(summary, trimmedSummary, trimmedIncoming);
        if (summaryKey.contains(textKey))
            return summary;
        if (textKey.contains(summaryKey))
            return trimmedIncoming;
    }
    if (MessageText::isNearDuplicateText(trimmedSummary, trimmedIncoming))
        return withMoreLineBreaks(summary, trimmedSummary, trimmedIncoming);
    return summary + (summary.endsWith(u'\n') ? u"\n"_s : u"\n\n"_s) + trimmedIncoming;
}

bool agentRunRecordMatchesMessageText(const ChatMessage &message, const AgentRunRecord &record)
{
    return record.showsInlineChatDisplay
        && RunRecordIndex::textsMatch(RunRecordIndex::Text(message.text), RunRecordIndex::Text(record.finalSummary));
}

int agentRunTextMatchScore(const ChatMessage &message, const AgentRunRecord &record)
{
    return RunRecordIndex::textMatchScore(
        RunRecordIndex::Text(message.text), RunRecordIndex::Text(record.finalSummary));
}

std::optional<AgentRunRecord> attachAgentRunRecords(
    const ChatMessage &message, bool includeSeen, const QList<AgentRunRecord> &records, const QSet<QString> &seenRunIDs)
{
    const qsizetype best
        = RunRecordIndex(records).bestAnswerMatch(message, RunRecordIndex::Text(message.text), includeSeen, seenRunIDs);
    if (best < 0)
        return std::nullopt;
    return records[best];
}

} // namespace RunRecordMerging
