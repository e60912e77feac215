#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The vocabulary of the transcript page's run timeline: a shell command or a progress line of a
// run's log turned into one short, regular phrase ("Read Foo.txt", "Searched for needle",
// "Searching project", "Editing files", "Background terminal finished with git"), or nothing.
// Pure; any thread.
namespace CommandSummaries {

// The phrase of a command log entry's raw text; nothing for a command that is not shown.
std::optional<QString> commandSummary(const QString &command);

// "Searched for <pattern>" or "Searching project" for rg, grep and find; nothing for other commands.
std::optional<QString> searchCommandSummary(const QString &command);

// "Read <file>" for cat, sed, head and tail: the last argument that names a file.
std::optional<QString> readCommandSummary(const QString &command);

// The file name an argument names: quotes and a query or fragment dropped, the last path component;
// nothing for an option or an empty argument.
std::optional<QString> readTargetFileName(const QString &token);

// The words of a command: single- or double-quoted text without its quotes, or runs of non-white
// characters.
QStringList commandArgumentTokens(const QString &command);

struct EditedSummary {
    QString fileName;
    qint64 additions = 0;
    qint64 deletions = 0;

    bool operator==(const EditedSummary &) const = default;
};

// "... edited <path> +<a> -<d>" at the end of a line, any case: the path's file name and the counts
// (a count beyond 64 bits reads as 0).
std::optional<EditedSummary> parseEditedSummary(const QString &text);

// A milestone line as the page's timeline words it, or nothing for tool ids, styling fragments and
// bare paths.
std::optional<QString> normalizeMilestoneText(const QString &text);

// Text about coordinating several agents, left out of the timeline; never a "Subagent " line.
bool isSubagentCoordinationText(const QString &text);

// Whether a normalised milestone is shown in the timeline: a subagent line, a phase word or a step.
bool isTimelineMilestoneText(const QString &text);

} // namespace CommandSummaries
