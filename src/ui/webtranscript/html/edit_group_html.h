#pragma once

#include "model/agent_run_record.h"
#include "model/git_diff_line.h"

#include <QList>
#include <QString>

#include <optional>

// An "Edited <file> +a -d" row of a run's timeline drawn as a closed disclosure whose body is the
// file's inline diff as the run stored it (at most 170 lines). Pure; any thread.
namespace EditGroupHtml {

inline constexpr qsizetype diffLineLimit = 170;

// The edit group's `li`: "Edited", the name and the row's counts (negative written 0), and the diff
// of the run's edited file of that name, or a fixed message when there is none.
QString editGroupHTML(const QString &name, qint64 additions, qint64 deletions, const AgentRunRecord &record);

// The first edited file whose file name equals `name`, case ignored.
std::optional<AgentRunEditedFile> editedFileNamed(const QString &name, const AgentRunRecord &record);

// The first 170 stored diff lines, or "Too large to render inline" / "Inline diff unavailable for
// this file."
QString editDiffBodyHTML(const QString &path, bool tooLargeToRenderInline, const AgentRunRecord &record);

// The stored lines under exactly the path, else the first non-empty list under a path with the same
// file name (case ignored); empty when none.
QList<GitDiffLine> persistedDiffLines(const QString &path, const AgentRunRecord &record);

} // namespace EditGroupHtml
