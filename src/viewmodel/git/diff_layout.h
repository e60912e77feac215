#pragma once

#include "model/git_diff_line.h"
#include "model/git_records.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The layout rules of the diff panel and its file and line rows, in points.
namespace DiffLayout {

inline constexpr double lineHeight = 18;
inline constexpr double minimumBoxHeight = 140;
inline constexpr double maximumBoxHeight = 420;
inline constexpr double minimumStackWidth = 280;

// The height of a file's diff box: 18 points for every line (markers that draw nothing count too),
// at least 140 and at most 420.
double diffBoxHeight(qsizetype lineCount);
// The width of the box's row stack: the widest line, but at least the box's width less 14 points
// and at least 280.
double diffStackWidth(double availableWidth, double widestLine);

// The open rows that still have a file to show. Every file git reports gets a row, whatever its
// counts: a binary file or an empty new one is a change too.
QSet<QString> keptExpandedPaths(const QSet<QString> &expanded, const QList<GitDiffFile> &displayed);

enum class PanelBody { Loading, NoRepository, NoLocalChanges, FileList };
// The first matching state: a load with nothing listed yet, no repository, nothing to list, the list.
PanelBody panelBody(bool isLoading, bool hasRepository, bool hasDisplayedFiles);
// A load while files are listed shows in the header only.
bool showsRefreshSpinner(bool isLoading, bool hasDisplayedFiles);
bool areBulkActionsEnabled(bool isApplyingBulkAction, qint64 unstagedFileCount);

enum class PatchContent { Loading, Lines, NoDiff, Binary };
// Loading wins over lines already at hand; a binary file has no lines to show.
PatchContent patchContent(bool isLoading, bool hasLines, bool isBinary = false);

// Whether a line row shows its stage and revert capsule. Only added and deleted lines ever do:
// while their action runs, or while hovered when the row was given actions.
bool showsActionCapsule(GitDiffLine::KindType kind, bool hasActions, bool isHovering, bool isActionInFlight);

// "+3", "-2"; empty for a zero count, which is not shown.
QString additionsText(qint64 additions);
QString deletionsText(qint64 deletions);
// "Diff truncated (<remaining> more lines)".
QString truncationText(qint64 remaining);
// What stands between two hunks (or before the first): "1 unchanged line", "12 unchanged lines".
QString omittedText(qint64 count);
// Whether a line of a file in conflict is one of git's markers around the two sides: "<<<<<<<",
// "|||||||" or ">>>>>>>" alone or before a space and a label, or "=======" alone.
bool isConflictMarker(QStringView line);
// A file row's path: "old → new" for a rename, else the path.
QString displayPath(const GitDiffFile &file);
// A gutter's number, or empty when the line has none on that side.
QString lineNumberText(const std::optional<qint64> &number);

} // namespace DiffLayout
