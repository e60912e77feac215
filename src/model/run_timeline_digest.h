#pragma once

#include "model/agent_run_record.h"
#include "model/run_timeline_records.h"

#include <QList>
#include <QString>
#include <QStringList>

// The digests of a run beside its timeline: its file summary, the key lines of its log and its
// final message without what the timeline already shows. Pure; any thread. RunTimelineCache keeps
// the summary and the key lines.
namespace RunTimelineDigest {

inline constexpr qsizetype keyLogLineLimit = 32;

// Files, additions and deletions of the log's "Edited <path> +a -d" lines (paths compared without
// regard to case, counts summed); the record's fileSummary when the log has none.
AgentRunSummary runSummary(const AgentRunRecord &record);

// Error lines of a failed run (as stored) and milestones as the timeline words them
// (RunTimelineText::normalizeMilestoneText), in log order; the last 32.
QList<RunTimeline::KeyLogLine> keyLogLines(const AgentRunRecord &record);

// The final summary without a writing directive and repeated copies, pruned by pruneFinalMessage;
// empty when there is nothing to show.
QString finalMessageText(const AgentRunRecord &record, const QList<RunTimeline::TimelineRow> &rows,
    const QList<RunTimeline::KeyLogLine> &keyLines);

// The message without the paragraphs the rows (texts and group lines) or key lines already show and
// without leading narration; a message of one paragraph comes back trimmed, and when every paragraph
// is shown the last one stays.
QString pruneFinalMessage(const QString &message, const QList<RunTimeline::TimelineRow> &rows,
    const QList<RunTimeline::KeyLogLine> &keyLines);

// The pieces of that pruning, which the transcript page's final-response text uses as well.

// The texts a timeline shows, asked by timeline key (TimelineText::timelineDedupKey) without
// building the key of every text: a message has few paragraphs, a run many lines.
class ShownTexts
{
public:
    void add(const QString &text) { m_texts.append(text); }
    bool containsKey(QStringView key) const;

private:
    QStringList m_texts;
};

// CR LF made LF, trimmed.
QString normalizedMessage(const QString &text);
// The paragraphs of a normalized message: split at every "\n\n", each trimmed, empty ones dropped.
QStringList paragraphs(const QString &normalized);
// Whether the text is, up to case and spacing, one of the paragraphs of the message (a run's answer
// that holds a text block of its own as a paragraph).
bool holdsParagraph(const QString &message, const QString &text);
// The paragraphs the timeline does not show, in order; the last paragraph alone when none qualifies.
QStringList paragraphsNotShown(const QStringList &paragraphs, const ShownTexts &shown);
// Drops first paragraphs while more than one remains and the first one is narration.
void dropLeadingNarration(QStringList &paragraphs, bool (*isNarration)(QStringView));
// The paragraphs joined with "\n\n", trimmed; `fallback` when that is empty.
QString joinedParagraphs(const QStringList &paragraphs, const QString &fallback);

} // namespace RunTimelineDigest
