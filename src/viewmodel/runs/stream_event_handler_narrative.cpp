// The reasoning and answer text of a streaming run: the live reasoning entry, the live narrative
// entry, the narrative lines staged at a boundary, and the final summary.

#include "model/agent_activity_label.h"
#include "model/run_log.h"
#include "model/timeline_text.h"
#include "model/uuid_text.h"
#include "platform/clock.h"
#include "runs/run_narrative.h"
#include "viewmodel/runs/run_table_state.h"
#include "viewmodel/runs/stream_event_handler.h"
#include "viewmodel/services/services.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype thoughtLimit = 182;

QString newEntryID()
{
    return UuidText::random();
}

bool isSentenceEnd(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

// The current sentence of the reasoning, its white space collapsed, as the delta extends it.
void absorb(QStringView delta, LiveReasoningCompaction &compaction)
{
    for (const QChar c : delta) {
        if (c.isSpace()) {
            if (compaction.lastSignificantCharacter)
                compaction.hasOpenWhitespace = true;
            continue;
        }
        if (compaction.hasOpenWhitespace) {
            compaction.hasOpenWhitespace = false;
            if (compaction.lastSignificantCharacter && isSentenceEnd(*compaction.lastSignificantCharacter)) {
                compaction.thought.clear();
                compaction.thoughtCount = 0;
            } else {
                if (compaction.thoughtCount < thoughtLimit)
                    compaction.thought += u' ';
                ++compaction.thoughtCount;
            }
        }
        if (compaction.thoughtCount < thoughtLimit)
            compaction.thought += c;
        ++compaction.thoughtCount;
        compaction.lastSignificantCharacter = c;
    }
}

// The entry with the id, searched from the end (live entries are near it).
AgentRunLogEntry *lastEntryWithID(AgentRunRecord &record, const std::optional<QString> &id)
{
    if (!id)
        return nullptr;
    for (auto it = record.logEntries.rbegin(); it != record.logEntries.rend(); ++it) {
        if (it->id == *id)
            return &*it;
    }
    return nullptr;
}

void appendLiveEntry(AgentRunRecord &record, std::optional<QString> &id, const QDateTime &now, const QString &text,
    const std::optional<QString> &detail)
{
    id = newEntryID();
    record.logEntries.append(
        { .id = *id, .timestamp = now, .kind = AgentRunLogKind::AssistantText, .text = text, .detailText = detail });
}

// The dedup keys of the log's assistantText entries: the narrative the log already holds.
QSet<QString> loggedNarrative(const AgentRunRecord &record)
{
    QSet<QString> keys;
    for (const AgentRunLogEntry &entry : record.logEntries) {
        if (entry.kind == AgentRunLogKind::AssistantText)
            keys.insert(TimelineText::timelineDedupKey(entry.text));
    }
    return keys;
}

} // namespace

void StreamEventHandler::reasoningReset(Run &run)
{
    run.pendingReasoningText.reset();
    run.pendingReasoningLogEntryID.reset();
    run.liveReasoningCompaction.reset();
}

void StreamEventHandler::setFinalSummary(Run &run, AgentRunRecord &record, QString summary)
{
    record.finalSummary = std::move(summary);
    run.finalSummaryIndex.reset(record.finalSummary);
}

void StreamEventHandler::onReasoningDelta(Run &run, AgentRunRecord &record, const QString &delta)
{
    const QString cleaned = RunNarrative::cleanedStreamedText(delta);
    if (!cleaned.isEmpty()) {
        QString &text = run.pendingReasoningText ? *run.pendingReasoningText : run.pendingReasoningText.emplace();
        if (text.isEmpty()) {
            qsizetype start = 0;
            while (start < cleaned.size() && cleaned[start].isSpace())
                ++start;
            text += QStringView(cleaned).sliced(start);
        } else {
            text += cleaned;
        }
        absorb(cleaned,
            run.liveReasoningCompaction ? *run.liveReasoningCompaction : run.liveReasoningCompaction.emplace());
        syncLiveReasoningEntry(run, record);
    }
    setCurrentActivity(AgentActivityLabel::Thinking, record);
}

void StreamEventHandler::syncLiveReasoningEntry(Run &run, AgentRunRecord &record)
{
    if (!run.pendingReasoningText)
        return;
    QString headline;
    if (const auto &compaction = run.liveReasoningCompaction) {
        headline = compaction->thoughtCount < 181 ? compaction->thought
                                                  : compaction->thought.first(179).trimmed() + u'\u2026';
    }
    if (headline.isEmpty())
        return;
    const QString &text = *run.pendingReasoningText;
    const QString detail = !text.isEmpty() && text.back().isSpace() ? text.trimmed() : text;
    if (AgentRunLogEntry *entry = lastEntryWithID(record, run.pendingReasoningLogEntryID)) {
        entry->kind = AgentRunLogKind::AssistantText;
        entry->text = headline;
        entry->detailText = detail;
        return;
    }
    appendLiveEntry(record, run.pendingReasoningLogEntryID, m_services.clock->now(), headline, detail);
}

void StreamEventHandler::onReasoning(Run &run, AgentRunRecord &record, const QString &text)
{
    const QString cleaned = RunNarrative::narrationText(text);
    const std::optional<QString> liveID = run.pendingReasoningLogEntryID;
    reasoningReset(run);
    if (!cleaned.isEmpty()) {
        const QString headline = RunNarrative::latestSentence(cleaned);
        const auto live = liveID ? std::find_if(record.logEntries.begin(), record.logEntries.end(),
                              [&liveID](const AgentRunLogEntry &entry) { return entry.id == *liveID; })
                                 : record.logEntries.end();
        if (live != record.logEntries.end()) {
            live->kind = AgentRunLogKind::AssistantText;
            live->text = headline;
            live->detailText = cleaned;
        } else {
            RunLog::appendRunLogEntry(record, AgentRunLogKind::AssistantText, headline, cleaned);
        }
    }
    setCurrentActivity(AgentActivityLabel::Thinking, record);
}

void StreamEventHandler::onAssistantDelta(
    Run &run, AgentRunRecord &record, const ClaudeCLIService::StreamingEvent::AssistantDelta &delta)
{
    reasoningReset(run);
    if (isPlanContinuationSuppressed(run))
        return;
    QString cleaned = RunNarrative::cleanedStreamedText(delta.text);
    // A text block after one the answer still holds (across a tool call that leaves the answer
    // standing, or in one message) is a paragraph of its own.
    if (!cleaned.isEmpty() && delta.startsTextBlock && !record.finalSummary.trimmed().isEmpty()
        && !record.finalSummary.endsWith(u"\n\n"_s))
        cleaned.prepend(record.finalSummary.endsWith(u'\n') ? u"\n"_s : u"\n\n"_s);
    if (!cleaned.isEmpty()) {
        (run.pendingAssistantTextBuffer ? *run.pendingAssistantTextBuffer : run.pendingAssistantTextBuffer.emplace())
            += cleaned;
        syncLiveNarrativeEntry(run, record);
        // The summary grows in place, and its index with it, so a long answer is not copied per delta.
        if (run.finalSummaryIndex.size() != record.finalSummary.size())
            run.finalSummaryIndex.reset(record.finalSummary);
        record.finalSummary += cleaned;
        run.finalSummaryIndex.append(cleaned);
        record.finalSummary
            = RunNarrative::collapsedSummary(std::move(record.finalSummary), run.finalSummaryIndex, true);
    }
    setCurrentActivity(usesCodexCLI(run) ? AgentActivityLabel::Summarizing : AgentActivityLabel::Thinking, record);
}

void StreamEventHandler::syncLiveNarrativeEntry(Run &run, AgentRunRecord &record)
{
    if (!run.pendingAssistantTextBuffer)
        return;
    const std::optional<QString> narrative = run.pendingAssistantNarrative.digest(*run.pendingAssistantTextBuffer);
    if (!narrative)
        return;
    if (AgentRunLogEntry *entry = lastEntryWithID(record, run.pendingAssistantNarrativeLogEntryID)) {
        if (entry->text == *narrative)
            return;
        entry->kind = AgentRunLogKind::AssistantText;
        entry->text = *narrative;
        entry->detailText.reset();
        return;
    }
    appendLiveEntry(record, run.pendingAssistantNarrativeLogEntryID, m_services.clock->now(), *narrative, std::nullopt);
}

void StreamEventHandler::onAssistantText(Run &run, AgentRunRecord &record, const QString &text, bool isSnapshot)
{
    if (isSnapshot)
        reasoningReset(run);
    if (isPlanContinuationSuppressed(run))
        return;
    const QString cleaned = RunNarrative::narrationText(text);
    if (!cleaned.isEmpty()) {
        if (isSnapshot)
            RunNarrative::recordAssistantNarration(record, cleaned);
        QString merged
            = RunNarrative::mergeAssistantSummary(cleaned, std::move(record.finalSummary), run.finalSummaryIndex);
        record.finalSummary = RunNarrative::collapsedSummary(std::move(merged), run.finalSummaryIndex, false);
    }
    if (!isSnapshot || usesCodexCLI(run))
        setCurrentActivity(AgentActivityLabel::Summarizing, record);
    else if (record.currentActivity == AgentActivityLabel::Summarizing
        || record.currentActivity == AgentActivityLabel::Thinking)
        setCurrentActivity(AgentActivityLabel::Thinking, record);
}

void StreamEventHandler::closeNarrativeSegment(Run &run, AgentRunRecord &record)
{
    const std::optional<QString> liveID = std::exchange(run.pendingAssistantNarrativeLogEntryID, std::nullopt);
    if (liveID) {
        // The live entry stays as the segment's narrative.
        run.pendingAssistantTextBuffer.reset();
        run.pendingAssistantNarrative = {};
    } else {
        flushAssistantTextBuffer(run, record);
    }
    commitStagedNarrativeLines(run, record);
    // A Claude CLI run's summary is what it wrote after its last tool step; Codex runs keep it all,
    // as only their answers reach it. The hosted route streams its text before it is known to be
    // narration, so its summary too starts again after a tool step.
    if ((!usesCodexCLI(run) || run.provider == AIProvider::KimiModal) && !record.finalSummary.isEmpty())
        setFinalSummary(run, record, {});
}

void StreamEventHandler::discardLiveNarrative(Run &run, AgentRunRecord &record)
{
    run.pendingAssistantTextBuffer.reset();
    run.pendingAssistantNarrative = {};
    run.stagedNarrativeLines.reset();
    if (const std::optional<QString> liveID = std::exchange(run.pendingAssistantNarrativeLogEntryID, std::nullopt))
        record.logEntries.removeIf([&liveID](const AgentRunLogEntry &entry) { return entry.id == *liveID; });
}

namespace {

// `text` without `tail` at its end; false when it does not end with it. Trailing white space the
// text lost on the way (a collapsed summary keeps none) does not count against the match.
bool chopTail(QString &text, const QString &tail)
{
    if (tail.isEmpty())
        return false;
    if (text.endsWith(tail)) {
        text.chop(tail.size());
        return true;
    }
    qsizetype end = tail.size();
    while (end > 0 && tail[end - 1].isSpace())
        --end;
    if (end == 0 || end == tail.size() || !text.endsWith(QStringView(tail).first(end)))
        return false;
    text.chop(end);
    return true;
}

} // namespace

void StreamEventHandler::discardRetriedText(Run &run, AgentRunRecord &record, const QString &discarded)
{
    const QString cleaned = RunNarrative::cleanedStreamedText(discarded);
    if (chopTail(record.finalSummary, cleaned))
        run.finalSummaryIndex.reset(record.finalSummary);
    if (!run.pendingAssistantTextBuffer || !chopTail(*run.pendingAssistantTextBuffer, cleaned))
        return;
    if (run.pendingAssistantTextBuffer->trimmed().isEmpty()) {
        discardLiveNarrative(run, record);
        return;
    }
    // The live entry is rebuilt from what is left of the buffer, or goes while that shows nothing.
    run.pendingAssistantNarrative = {};
    const std::optional<QString> narrative = run.pendingAssistantNarrative.digest(*run.pendingAssistantTextBuffer);
    AgentRunLogEntry *entry = lastEntryWithID(record, run.pendingAssistantNarrativeLogEntryID);
    if (entry && narrative) {
        entry->text = *narrative;
    } else if (entry) {
        const QString id = *std::exchange(run.pendingAssistantNarrativeLogEntryID, std::nullopt);
        record.logEntries.removeIf([&id](const AgentRunLogEntry &logged) { return logged.id == id; });
    }
}

void StreamEventHandler::stageCompleteBufferLines(Run &run, AgentRunRecord &record)
{
    if (!run.pendingAssistantTextBuffer || run.pendingAssistantTextBuffer->isEmpty())
        return;
    QString text = *run.pendingAssistantTextBuffer;
    text.replace("\r\n"_L1, "\n"_L1);
    QStringList parts = text.split(u'\n');
    const bool endsWithLineFeed = text.endsWith(u'\n');
    QString remainder;
    if (!endsWithLineFeed) {
        if (parts.size() < 2)
            return;
        remainder = parts.takeLast();
    } else {
        parts.removeLast(); // the empty piece after the last line feed
    }
    const QString complete = parts.join(u'\n');
    const QStringList lines = RunNarrative::narrationLines(complete);
    const bool allEligible = TimelineText::isReasoningNarrativeText(complete);
    QSet<QString> narrative = loggedNarrative(record);
    for (const QString &line : lines) {
        const QString key = TimelineText::timelineDedupKey(line);
        if (narrative.contains(key))
            continue;
        narrative.insert(key);
        if (allEligible || RunNarrative::isNarrationPreamble(line))
            RunLog::appendRunLogEntry(record, AgentRunLogKind::AssistantText, line);
        else
            stageNarrativeLine(run, line);
    }
    if (remainder.isEmpty()) {
        run.pendingAssistantTextBuffer.reset();
        run.pendingAssistantNarrative = {};
    } else {
        run.pendingAssistantTextBuffer = remainder;
    }
}

void StreamEventHandler::flushAssistantTextBuffer(Run &run, AgentRunRecord &record)
{
    stageCompleteBufferLines(run, record);
    const std::optional<QString> rest = std::exchange(run.pendingAssistantTextBuffer, std::nullopt);
    run.pendingAssistantNarrative = {};
    if (!rest)
        return;
    QSet<QString> narrative = loggedNarrative(record);
    for (const QString &line : RunNarrative::narrationLines(*rest)) {
        const QString key = TimelineText::timelineDedupKey(line);
        if (narrative.contains(key))
            continue;
        narrative.insert(key);
        if (RunNarrative::isNarrationPreamble(line))
            RunLog::appendRunLogEntry(record, AgentRunLogKind::AssistantText, line);
        else
            stageNarrativeLine(run, line);
    }
}

void StreamEventHandler::stageNarrativeLine(Run &run, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    QList<StagedNarrativeLine> &staged
        = run.stagedNarrativeLines ? *run.stagedNarrativeLines : run.stagedNarrativeLines.emplace();
    const QString key = TimelineText::timelineDedupKey(trimmed);
    if (std::any_of(staged.cbegin(), staged.cend(),
            [&key](const StagedNarrativeLine &line) { return TimelineText::hasTimelineDedupKey(line.text, key); }))
        return;
    staged.append({ trimmed, m_services.clock->now() });
}

void StreamEventHandler::commitStagedNarrativeLines(Run &run, AgentRunRecord &record)
{
    const std::optional<QList<StagedNarrativeLine>> staged = std::exchange(run.stagedNarrativeLines, std::nullopt);
    if (!staged)
        return;
    QSet<QString> narrative = loggedNarrative(record);
    for (const StagedNarrativeLine &line : *staged) {
        const QString key = TimelineText::timelineDedupKey(line.text);
        if (narrative.contains(key))
            continue;
        narrative.insert(key);
        RunLog::appendRunLogEntry(record, AgentRunLogKind::AssistantText, line.text);
    }
}
