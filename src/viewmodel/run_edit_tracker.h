#pragma once

#include "model/agent_run_record.h"

#include <QString>

#include <optional>

struct Run;
struct WindowState;

// The edit accounting a streaming run needs as its events arrive: the file paths its output
// mentions, the content of a file before the run first edits it, and the edited files with their
// line counts, settled from disk or taken from the counts an edit event carries. GUI thread; the
// per-run data lives in the run's entry of the run table.
class RunEditTracker
{
public:
    explicit RunEditTracker(WindowState &state);

    // Adds the absolute paths the text mentions to the run's observed paths (the newest 512 kept).
    void recordObservedFilePaths(const QString &text, Run &run);

    // A path the agent named, made absolute: as given when it starts with "/" or "~" ("~" expanded),
    // else the newest observed path with the same file name, else under the project folder.
    std::optional<QString> resolveObservedFilePath(
        const QString &path, const Run &run, const std::optional<QString> &projectFolder) const;

    // Keeps the file's current content as the run's snapshot of it, unless it has one.
    void capturePreEditSnapshot(const QString &path, Run &run);

    // Settles the run's announced edits that are on disk now: an "Edited <name> +N -M" log line and
    // an edited-file entry for each.
    void recordFileEdit(Run &run, AgentRunRecord &record);

    // An edit that came with its counts: inline diff rows of a created file, the edited-file entry
    // (the first count of a path replaces what the entry held, later ones add up), and with
    // `logLine` the "Edited <name> +N -M" line.
    void recordFileEditDiff(Run &run, AgentRunRecord &record, const QString &path, qint64 additions, qint64 deletions,
        const std::optional<QString> &createdContent, bool logLine);

private:
    WindowState &m_state;
};
