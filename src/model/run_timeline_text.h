#pragma once

#include "model/run_log.h"
#include "model/run_timeline_records.h"

#include <QString>

#include <algorithm>
#include <optional>

// The tests and rewrites that turn an agent's free progress text (milestones, shell commands,
// narration) into timeline rows (RunTimelineRows), so that every view phrases a run alike. "Trimmed" is without white
// space and newlines at the ends; phrase tests compare the lower-cased text unless a function says exact case. Pure;
// any thread. The key that tells two lines apart is TimelineText::timelineDedupKey.
namespace RunTimelineText {

// Calls f with the text trimmed and lower-cased; short ASCII text (most log lines) is lower-cased
// into a buffer on the stack instead of a new string.
template <typename F> auto withTrimmedLowerCase(QStringView text, F f)
{
    const QStringView trimmed = text.trimmed();
    constexpr qsizetype bufferSize = 256;
    if (trimmed.size() <= bufferSize
        && std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        char16_t buffer[bufferSize];
        for (qsizetype i = 0; i < trimmed.size(); ++i) {
            const char16_t c = trimmed[i].unicode();
            buffer[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        }
        return f(QStringView(buffer, trimmed.size()));
    }
    const QString lower = trimmed.toString().toLower();
    return f(QStringView(lower));
}

// Whether the trimmed, lower-cased text is one of the bare phase words "thinking", "running",
// "reading", "editing", "searching", "validating", "summarizing", "exploring".
bool isLivePhaseText(QStringView text);

// Whether a row text is free narration rather than a step: not empty, not a phase word ("thinking",
// ..., "detected an error") and not starting with a step prefix ("explored ", "ran ", "read ",
// "spawned ", ...).
bool isNarrativeTimelineText(QStringView text);

// Whether the trimmed, lower-cased text is "summarizing" or starts with "summarizing ".
bool isSummarizingPhaseText(QStringView text);

// Chatter about coordinating several agents ("Both agents are done", "Agent 2: finished", a
// <task-notification> echo, "waiting on" an agent or a .md file).
bool isParallelSubagentChatter(QStringView text);

// The chatter the timeline leaves out: isParallelSubagentChatter, never a "Subagent " line (exact
// case).
bool isSubagentCoordinationText(const QString &text);

// "Exploring 2 searches" → (live, search, 2); exactly three words, a count above 0.
std::optional<RunTimeline::ExplorationSummary> parseExplorationSummary(QStringView text);

// "Reading <target>" (any case) → the target, trimmed; nothing when it is empty.
std::optional<QString> readingTarget(const QString &text);

// "Searching <query>" → "Searched for <query>"; a line already starting "searched for " comes back
// trimmed; nothing otherwise or for an empty query.
std::optional<QString> searchedForText(const QString &text);

// "Editing <path>" (exact case) → the path's last component (the path when that is empty).
std::optional<QString> editingFileName(const QString &text);

// "Edited <path> +<additions> -<deletions>", the whole trimmed text (exact case), as the run's edit
// tracking writes it; counts beyond 64 bits make no such line. The one reading of an "Edited" line
// for the timeline, its rows and the run's file summary.
std::optional<RunLog::EditedLogLine> parseEditedSummaryLine(const QString &text);

// A milestone as the timeline words it: a "Subagent " line as it is; a leading "[tag]" dropped;
// thinking lines "Thinking"; reading, editing, searching, exploring, running, testing and building
// lines kept (an edited file's path stays whole: the run view finds the file by it); validating lines
// other than "Validating ..." and "Verifying ..." made "Validating", a bare "summarizing"
// "Summarizing"; tool ids, styling fragments and bare paths dropped (nothing); anything else kept
// (a computer-use step, a refused command, a background agent's news).
std::optional<QString> normalizeMilestoneText(const QString &text);

// A shell command as a timeline phrase: "Editing files" for a patch; "Searched for <pattern>" or
// "Searching project" for rg, grep and find; "Reading <file>", "Read <file>" or "Reading files" for
// cat, sed, head and tail; "Background terminal finished with xcodebuild", "... with git" or "...
// with command" for anything else; nothing for a command that is not shown (displayTerminalCommand).
std::optional<QString> commandDisplayText(const QString &text);

// "Searched for <pattern>" or "Searching project" for rg, grep and find; nothing for other commands.
std::optional<QString> searchCommandSummary(const QString &command);

// "Read <file>" for cat, sed, head and tail: the last argument after the command's name that names a
// file.
std::optional<QString> readCommandSummary(const QString &command);

// The file name an argument names: quotes and a query or fragment dropped, the last path component;
// nothing for an option or an empty argument.
std::optional<QString> readTargetFileName(const QString &token);

// Whether the text announces a terminal command: it starts with "background terminal finished with ",
// "running command" or "ran ".
bool isTerminalActivityText(QStringView text);
// The line of a command's step in a run that has ended, when the step's line still says it waits
// for approval or runs: it never got its result, so the run ended first. "Stopped before it ran: "
// for one that waited, "Stopped: " for one that ran, each with the line's command. None for any
// other line.
std::optional<QString> endedCommandLine(const QString &text);
// Whether the line is a command's step that the user allowed and that ran ("Allowed and ran: ").
bool isAllowedCommandLine(QStringView text);
// The start of a command step's line while the command waits for the user's approval.
inline constexpr QLatin1StringView awaitingApprovalPrefix("Waiting for approval: ");

// The one-line display form of a command: newlines and white-space runs made one blank, trimmed;
// nothing when empty or when it is the agent's own launch line; "apply_patch (editing files)" for a
// patch; over 130 characters cut to 127 and "...".
std::optional<QString> displayTerminalCommand(const QString &text);

// "1 file changed" for 1, else "<count> files changed" (also for 0 and negative counts).
QString filesChangedText(qint64 count);

// Whether a paragraph opens with the agent's narration ("Let me ", "I'll ", "I’m ", "Makes sense", ...).
bool isNarrationOpener(QStringView paragraph);

} // namespace RunTimelineText
