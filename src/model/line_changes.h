#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <optional>

// How many lines an edit added and deleted.
struct LineChangeCounts {
    qint64 additions = 0;
    qint64 deletions = 0;

    bool operator==(const LineChangeCounts &) const = default;
};

// Counting the lines an edit changed, as run cards and transcript readers report them. Pure.
namespace LineChanges {

// The lines of a text as git counts them, with CR LF read as LF: each line ends with a line feed,
// and what follows the last line feed is a line too when it is not empty. So "a\nb\n" and "a\nb"
// have two lines, and the empty text has none. The views (without their line feeds) point into
// `normalized`, which the caller keeps alive.
QList<QStringView> textLines(const QString &text, QString &normalized);

// The same as strings.
QStringList textLines(const QString &text);

// Lists above this product of lengths are compared as multisets, not by subsequence.
inline constexpr qint64 exactComparisonLimit = 2'000'000;

// The number of lines the two lists have in common: the longest common subsequence while the
// product of their lengths is at most exactComparisonLimit, else (cheaply, and possibly more) the
// size of their multiset intersection.
template <typename Line> qint64 commonLineCount(const QList<Line> &before, const QList<Line> &after)
{
    if (before.isEmpty() || after.isEmpty())
        return 0;
    if (qint64(before.size()) * qint64(after.size()) <= exactComparisonLimit) {
        // Longest common subsequence with two rows of counters.
        QList<qint64> previous(after.size() + 1, 0);
        QList<qint64> current(after.size() + 1, 0);
        for (const Line &line : before) {
            for (qsizetype j = 1; j <= after.size(); ++j)
                current[j] = line == after[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], current[j - 1]);
            std::swap(previous, current);
        }
        return previous[after.size()];
    }
    QHash<Line, qint64> remaining;
    remaining.reserve(before.size());
    for (const Line &line : before)
        ++remaining[line];
    qint64 common = 0;
    for (const Line &line : after) {
        if (auto it = remaining.find(line); it != remaining.end() && *it > 0) {
            --*it;
            ++common;
        }
    }
    return common;
}

// Added and deleted lines from one version to the next, as git counts them: the lines of
// textLines(), a last line without its line feed differing from the same line with one. An
// absent text is a file that did not exist (a creation or deletion, of all its lines; of one line
// when it is empty, so that it reads as a change). Nothing when both are absent.
std::optional<LineChangeCounts> counts(const std::optional<QString> &before, const std::optional<QString> &after);

} // namespace LineChanges
