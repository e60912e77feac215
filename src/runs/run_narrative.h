#pragma once

#include "model/agent_activity_label.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct AgentRunRecord;
class RunSummaryIndex;

// Sorting an agent's streamed output into narration (what it says it is about to do), noise (tool
// ids, echoed activity lines, patches and code) and final prose: which lines are which, the one-line
// activity a run shows, the narration lines that enter a run's log, and how streamed text merges
// into a run's final summary.
//
// Pure functions of their arguments, safe from any thread; they run for every streamed event, so
// each is a single pass of prefix, suffix and substring tests. "Trimmed" removes Unicode white space
// and line breaks at both ends; "lower" is full Unicode lower-casing; lengths are counted in
// visible characters.
namespace RunNarrative {

// Tool chatter: tool-use ids, "tool_use", styling residue (".bold"), or a bare absolute path of a
// source, JSON, markdown or text file.
bool isToolNoiseLine(const QString &line);

// The start of a patch, diff or code line (the line as given, not trimmed), or any mention of
// apply_patch.
bool isCodeLikeLine(const QString &line);

// An echoed activity line ("Explored 3 files", "Ran git status", "Thinking").
bool isActivityStatusLine(const QString &line);

// Narration that announces the next step ("Let me ...", "I'll ...").
bool isNarrationPreamble(const QString &text);

// Whether a line of the run's output is worth a log entry: not blank, not noise, not a JSON
// object or array; longer than 220 characters only when it speaks of an error, result, tool,
// command or failure.
bool isLoggableOutputLine(const QString &line);

// The narration lines of streamed assistant text, trimmed, without blank, noise, code and activity
// lines, in order (duplicates stay).
QStringList narrationLines(const QString &text);

// Reasoning, snapshot or result text without writing directives and without blank, noise and
// activity lines (code stays), joined by line feeds; empty when nothing is left.
QString narrationText(const QString &text);

// One streamed delta without noise and activity lines, keeping its shape (blank lines, outer
// blanks) because deltas are concatenated afterwards; may be empty.
QString cleanedStreamedText(const QString &delta);

// The text of a run's live narrative entry: the narration lines of the pending text joined by line
// feeds, cut to 1199 characters and "…" past 1200; nothing when no line is left.
std::optional<QString> narrativeDigest(const QString &text);

// narrativeDigest of a text that grows at its end, worked out from what was added since the last
// call: each complete line is read once, and once the digest is cut nothing more is read. A text
// shorter than the last one starts over.
class NarrativeDigestBuilder
{
public:
    std::optional<QString> digest(const QString &text);

private:
    static constexpr qsizetype limit = 1200;
    void addLine(QStringView line);

    qsizetype m_seen = 0;
    qsizetype m_lineStart = 0; // where the unfinished last line begins
    QString m_complete; // the narration lines of the complete lines
    qsizetype m_length = 0; // visible characters of m_complete
    std::optional<QString> m_final; // set once the digest was cut
};

// The last sentence of the text with its white space collapsed, at most 180 characters (179 and
// "…" when longer); empty for a blank text.
QString latestSentence(const QString &text);

// The existing text followed by the delta, with no separator. Takes the existing text by value so
// that a caller who moves its summary in appends in place: streaming a long answer delta by delta
// stays linear in its length.
QString appendingStreamedText(const QString &delta, QString existing);

// The length in characters of the longest suffix of a that is also a prefix of b.
qsizetype suffixPrefixOverlap(const QString &a, const QString &b);

// The run's final summary after an assistant snapshot or result text arrived: the longer or richer
// of two versions of the same text, or the existing text with the new one appended (after an empty
// line, or without what the two share when they overlap by 24 characters or more). Takes the summary
// by value so that a caller who moves it in has the new text appended in place.
QString mergeAssistantSummary(const QString &incoming, QString existing);
// The same with the summary's index at hand: the summary is searched through the index, and the
// index follows the summary returned (it is rebuilt first when it does not follow `existing`).
QString mergeAssistantSummary(const QString &incoming, QString existing, RunSummaryIndex &index);

// MessageText::collapseRepeatedText of the summary, with the run of white space that ends the
// summary put back after a non-empty result when keepTrailingWhitespace is set. When the index says
// nothing can collapse the summary is not read again; the index follows the result.
QString collapsedSummary(QString summary, RunSummaryIndex &index, bool keepTrailingWhitespace);

// The activity line shown for a text under a label: the text itself when it already words the
// activity ("searched for foo"), else the label's title; nothing for a blank text.
std::optional<QString> activityDisplayText(const QString &text, AgentActivityLabel label);

// The milestone log text of a stream event of the given type with the given summary, if any.
std::optional<QString> activityLogText(const QString &eventType, const QString &summary);

// The file named by an "Editing <name>" activity line.
std::optional<QString> editingTargetName(const QString &text);

// Adds the narration lines of an assistant text to the run's log as assistantText entries: all of
// them when the whole text reads as reasoning, else only the preambles; a line whose key an
// assistantText entry already has is skipped.
void recordAssistantNarration(AgentRunRecord &record, const QString &text);

// Absolute paths ("/…", or "~/…" expanded to the home folder) mentioned in free text, stripped of
// quotes and trailing punctuation, in order, duplicates included.
QStringList extractFilePathMentions(const QString &text);

} // namespace RunNarrative
