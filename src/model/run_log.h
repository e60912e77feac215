#pragma once

#include "model/agent_run_log_entry.h"
#include "model/agent_run_record.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// A run's log: how an entry enters it, how it stays small enough for the run views (at most 1400
// entries and 640 KiB of text, with a marker entry last once anything was dropped), and the edited
// files that "Edited <path> +<added> -<deleted>" lines report. Pure functions on the caller's thread.
namespace RunLog {

inline constexpr qsizetype entryLimit = 1400;
inline constexpr qsizetype textByteLimit = 655'360; // UTF-8 bytes of all texts and detail texts
inline constexpr QLatin1StringView truncationMarker{ "(log truncated to keep UI responsive)" };
inline constexpr qint64 inlineRenderLimit = 1200; // changed lines above which a diff is not drawn inline

// Appends a trimmed entry unless the text is blank, a milestone repeats an earlier one (compared by
// its timeline key), or the last entry has the same kind and text; then bounds the log, dropping the
// oldest info and output lines first, and moves the truncation marker to the end.
void appendRunLogEntry(AgentRunRecord &record, AgentRunLogKind kind, const QString &text,
    const std::optional<QString> &detailText = std::nullopt);

// The entry ids of the steps of a tool use: this prefix and the tool use's id.
inline constexpr QLatin1StringView toolUseEntryPrefix{ "tool-use-" };

// The milestone of one step that changes as the step goes on (a command waiting, then finished), kept
// under the step's own entry id: each text replaces the step's earlier entry by a new last one, as
// appendRunLogEntry appends it (so its time is the time the step got there, and a text that repeats
// an earlier milestone, or a blank one, only removes the step's entry).
void settleRunLogEntry(AgentRunRecord &record, const QString &entryID, const QString &text,
    const std::optional<QString> &detailText = std::nullopt);

struct EditedLogLine {
    QString path;
    qint64 additions = 0;
    qint64 deletions = 0;

    bool operator==(const EditedLogLine &) const = default;
};

// "Edited <path> +<additions> -<deletions>", the whole text; nothing for anything else.
std::optional<EditedLogLine> parseEditedLogLine(const QString &text);

// The line the run's edit tracking logs for a file it saw change, the one parseEditedLogLine reads:
// "Edited <file name> +<additions> -<deletions>" (the path's last component, else the whole path; a
// "%" in it kept as it is).
QString editedLogLine(const QString &path, qint64 additions, qint64 deletions);

// One file per path (paths compared without regard to case, written as first seen) with the larger
// counts of its lines, sorted by path in the user's locale without regard to case.
QList<AgentRunEditedFile> editedFilesFromLog(const QList<AgentRunLogEntry> &entries);

// The lower-cased paths and file names that "Edited" and "Editing" lines name.
QSet<QString> editedPathKeysFromLog(const QList<AgentRunLogEntry> &entries);

// Adds each file under its key unless the map already holds that key.
void insertEditedFilesKeepingExisting(
    const QList<std::pair<QString, AgentRunEditedFile>> &files, QHash<QString, AgentRunEditedFile> &map);

// Sorts edited files by path as editedFilesFromLog does (stable).
void sortEditedFiles(QList<AgentRunEditedFile> &files);

} // namespace RunLog
