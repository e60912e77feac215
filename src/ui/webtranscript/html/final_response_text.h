#pragma once

#include "model/run_timeline_digest.h"
#include "model/run_timeline_records.h"

#include <QList>
#include <QString>
#include <QStringList>

// The text a run block shows as the run's final response: its final summary without the paragraphs
// that only repeat the timeline, leading self-narration and, for runs that coordinate subagents,
// duplicates and a repeated tail. Pure; any thread.
// One key error line of a failed run; never drawn, only compared against the final response.
struct HTMLCommandOutputLine {
    QString text;
    bool isError = false;

    bool operator==(const HTMLCommandOutputLine &) const = default;
};

namespace FinalResponseText {

// Whether a paragraph opens with narration ("let me ", "i'll ", "i’m ", "understood", ...).
bool isNarrationParagraph(QStringView text);

// Whether at least half of the paragraph's non-blank lines are timeline texts (by their text keys).
bool mostlyRepeatsTimeline(const QString &paragraph, const RunTimelineDigest::ShownTexts &timeline);

// Removes trailing blocks of paragraphs that repeat the block before them (by text keys), again and
// again: A B A B → A B; A B C C C → A B C.
QStringList removingRepeatedTailBlocks(QStringList paragraphs);

QString assistantResponseText(const QString &summary, const QList<RunTimeline::TimelineRow> &rows,
    const QList<HTMLCommandOutputLine> &keyErrorLines, bool mentionsSubagents);

} // namespace FinalResponseText
