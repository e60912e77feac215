#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where a plan-mode run's plan file is, and whether it has been written. The agent reports the
// path in many forms (a bare name, a path with a tilde, in quotes or back-quotes, a file:// URL).
// Plan files are read only when they are regular files of at most planFileByteLimit bytes.
namespace PlanFiles {

inline constexpr qint64 planFileByteLimit = 8 * 1024 * 1024;

// Where the file is looked for (the text normalized by TextNormalizers::normalizedPlanFilePath), in
// order: the text with a leading tilde expanded; for a relative
// text the home folder, the project folder (when known), the plans folder and the current folder
// joined with it. Blank entries and repeats are left out. Pure.
QStringList planFileCandidates(const QString &normalizedText, const std::optional<QString> &projectPath,
    const QString &homeFolder, const QString &plansFolder, const QString &currentFolder);

// The first candidate that exists (a file or a folder); none for a blank text or when none exists.
// Stats the candidates; reads nothing.
std::optional<QString> resolvePlanFilePath(
    const QString &raw, const std::optional<QString> &projectPath, const QString &plansFolder);

// Whether the file holds at least one byte; false for anything but a regular file of at most
// planFileByteLimit bytes. Never blocks on a FIFO; call it off the GUI thread.
bool planFileHasContent(const QString &path);
// Whether the path is a regular file of no bytes.
bool isEmptyPlanFile(const QString &path);

} // namespace PlanFiles
