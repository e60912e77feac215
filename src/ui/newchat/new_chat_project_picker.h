#pragma once

#include "model/claude_thread_summary.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The rules of the project picker of a new chat: which folders it offers in which order, what the
// search keeps, where the highlight goes and what each row shows. Pure; the picker's model applies
// them.
namespace NewChatProjectPicker {

// One offered folder and its latest activity (absent for a folder without threads). Its id is the
// folder's.
struct Entry {
    ClaudeThreadFolder folder;
    std::optional<QDateTime> lastActiveAt;

    const QString &id() const { return folder.id; }
    bool operator==(const Entry &) const = default;
};

// Whether `a` is listed before `b`: newer activity first, dated before undated, undated by title in
// the order file browsers give names (a number inside a title compares by its value). Entries it
// does not separate keep their order under a stable sort.
bool ranksBefore(const Entry &a, const Entry &b);

// Every folder once, ranked; a folder's activity is the latest of its threads' modification and
// last-message dates.
QList<Entry> rankedEntries(const QList<ClaudeThreadFolder> &folders);

// The entries whose folder title or full project path contains the query, trimmed of spaces and
// tabs at both ends, in any letter case; every entry when nothing is left of the query.
QList<Entry> filteredEntries(const QList<Entry> &ranked, const QString &query);

// The id highlighted when the picker appears: the selected folder's, else the first entry's; absent
// for an empty list.
std::optional<QString> initialHighlight(const QList<Entry> &ranked, const std::optional<QString> &selectedProjectPath);

// The id an arrow key moves the highlight to (delta -1 up, +1 down), without wrapping at either end.
// With nothing listed highlighted, down starts at the first entry and up at the last. Absent only
// for an empty list.
std::optional<QString> movedHighlight(
    const QList<Entry> &filtered, const std::optional<QString> &highlightedID, int delta);

// The entry Return chooses: the highlighted one, else the first; absent for an empty list.
std::optional<Entry> entryForReturn(const QList<Entry> &filtered, const std::optional<QString> &highlightedID);

// The title a row shows: the folder's, with the file-system root "/" shown as "Root".
QString displayTitle(const QString &folderTitle);

// The badge of a row: the upper-cased first characters of the first two words of the shown title
// (words split at anything that is neither a letter nor a number), or "•" when there is none.
QString monogram(const QString &shownTitle);
// The badge's font size: smaller for two characters.
double monogramPointSize(const QString &monogram);

// The age of a date at `now`: "now" under a minute (also for a date in the future), then whole
// minutes, hours, days and weeks ("5m", "3h", "2d", "4w"), and from 30 days on the abbreviated
// month and day in the user's locale.
QString relativeAge(const QDateTime &date, const QDateTime &now);

// Where the picker's popover stands beside the capsule that opens it, inside the window: below the
// capsule when the whole popover fits there, else above it when it fits there, else on the side with
// more room, its list of folders shortened to what that side leaves (down to nothing; the search and
// "Add Project…" always show). Lengths in points, from the window's top; `chromeHeight` is the
// popover without its list, `listHeight` the list's own height. The popover keeps `gap` from the
// capsule and `margin` from the window's edges, and stays below `topEdge`, where what the window
// draws over its top ends (the title pill, the update cards).
struct Placement {
    bool opensUpward = false;
    double listHeight = 0;
    bool operator==(const Placement &) const = default;
};
Placement placement(double capsuleTop, double capsuleBottom, double windowHeight, double chromeHeight,
    double listHeight, double topEdge = 0, double gap = 8, double margin = 12);

} // namespace NewChatProjectPicker
