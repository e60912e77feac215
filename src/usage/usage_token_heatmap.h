#pragma once

#include "usage/claude_cost_statistics.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>

// One choice of the heatmap's project menu; identified by `path`.
struct UsageTokenHeatmapProjectOption {
    QString path;
    QString title;
    QString menuLabel;
    bool operator==(const UsageTokenHeatmapProjectOption &) const = default;
};

// A month's name over the week column it starts in; identified by `id` (the column).
struct UsageTokenHeatmapMonthMarker {
    qsizetype id = 0;
    QString label;
    bool operator==(const UsageTokenHeatmapMonthMarker &) const = default;
};

// What the heatmap shows of one selection (all projects or one): the heatmap's days with the
// selection's tokens, the totals over the whole history, the most used and the last active model,
// and the streaks of active days within the heatmap.
struct UsageTokenHeatmapSelectionSummary {
    QList<ClaudeTokenDayBucket> heatmapBuckets;
    qint64 totalInputTokens = 0;
    qint64 totalOutputTokens = 0;
    qint64 totalCacheCreationTokens = 0;
    qint64 totalCacheReadTokens = 0;
    std::optional<ClaudeModelTokenBreakdown> topModel;
    std::optional<QString> lastActiveModelName;
    std::optional<QDateTime> lastActiveAt;
    qint64 longestUsageStreak = 0;
    qint64 currentUsageStreak = 0;

    // The four counts together, at most the 64-bit maximum.
    qint64 totalTokens() const;

    bool operator==(const UsageTokenHeatmapSelectionSummary &) const = default;
};

// The drawing of the grid, worked out once per selection: month labels and the level (0 to 4) of
// every day by its position; -1 for a day after the reference day.
struct UsageTokenHeatmapRenderState {
    qsizetype columnCount = 0;
    QList<UsageTokenHeatmapMonthMarker> monthMarkers;
    QList<int> levels;
    bool operator==(const UsageTokenHeatmapRenderState &) const = default;
};

// The measures of the grid in a given width: spacing, cell size, the grid's size and the pitch.
struct UsageTokenHeatmapGeometry {
    double spacing = 0;
    double cellSize = 0;
    double gridWidth = 0;
    double gridHeight = 0;
    double pitch = 0;
};

// A selection ready to show.
struct UsageTokenHeatmapSelection {
    UsageTokenHeatmapSelectionSummary summary;
    UsageTokenHeatmapRenderState render;
};

// Everything the dashboard shows of the cost record's entries, computed once per record on a worker
// so that the window never walks the entries: the project options and every selection.
struct UsageDashboardAggregates {
    QDateTime asOf;
    QDate referenceDay;
    qint64 daysTracked = 0;
    QList<UsageTokenHeatmapProjectOption> projectOptions;
    UsageTokenHeatmapSelection allProjects;
    QHash<QString, UsageTokenHeatmapSelection> byProject;
    // The token total of every project path over the whole history (the token terrain's).
    QHash<QString, qint64> projectTokenTotals;

    // The selection of a project path; all projects for none or an unknown path.
    const UsageTokenHeatmapSelection &selection(const std::optional<QString> &projectPath) const;
};

namespace UsageTokenHeatmap {

// The last folder name of the path, trimmed; the path with the home folder as "~" when blank.
QString projectTitle(const QString &path, const QString &homePath);
QString tildeAbbreviated(const QString &path, const QString &homePath);
// One option per distinct project path, by title then path; titles that several paths share are
// told apart by the path.
QList<UsageTokenHeatmapProjectOption> projectOptions(const QStringList &paths, const QString &homePath);

// Groups of seven days in order (the last may be shorter).
qsizetype weekColumnCount(qsizetype bucketCount);
// The interpolated quantile of an ascending list, rounded half away from zero.
qint64 quantile(const QList<qint64> &ascending, double fraction);
// The level of every day (-1 after the reference day) relative to the selection's active days.
QList<int> levels(const QList<ClaudeTokenDayBucket> &buckets, const QDate &referenceDay);
// Each month labelled over the first column whose first past day is in its first seven days.
QList<UsageTokenHeatmapMonthMarker> monthMarkers(
    const QList<ClaudeTokenDayBucket> &buckets, const QDate &referenceDay, const QLocale &locale);
UsageTokenHeatmapRenderState renderState(
    const QList<ClaudeTokenDayBucket> &buckets, const QDate &referenceDay, const QLocale &locale);
UsageTokenHeatmapGeometry geometry(double width, qsizetype columns, double weekdayLabelWidth = 26,
    double minimumCellSize = 5, double maximumCellSize = 18);

// One pass over the record's entries for every selection at once, in the time zone of the record's
// days. Any thread.
std::shared_ptr<const UsageDashboardAggregates> aggregate(const ClaudeEstimatedCostUsage &usage, const QTimeZone &zone,
    const QString &homePath, const QLocale &locale = QLocale());

// The tooltip of a day: "Monday, March 2, 2026" and "1.20K total • 800 in • 300 out • 100 cache"
// ("Future day" after the reference day).
QString tooltipTitle(const QDate &day, const QLocale &locale = QLocale());
QString tooltipDetail(const ClaudeTokenDayBucket &bucket, bool isFuture, const QLocale &locale = QLocale());
// The sentence under the heatmap.
QString descriptionText(const std::optional<QString> &selectedTitle, qsizetype heatmapDays, qint64 daysTracked);

} // namespace UsageTokenHeatmap
