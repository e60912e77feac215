#pragma once

#include "model/usage_snapshot.h"
#include "model/usage_token_terrain_payload.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

class ClaudeUsageEntries;

// The data of the usage dashboard's token terrain: the projects with the most tokens, each a peak
// of a landscape that the terrain page draws. Pure values and functions, any thread.

// One project chosen for the terrain; identified by `id` (its folder path).
struct UsageTokenTerrainProject {
    QString id;
    QString title;
    qint64 messageCount = 0;
    qint64 tokenTotal = 0;
    bool operator==(const UsageTokenTerrainProject &) const = default;
};

namespace UsageTokenTerrain {

inline constexpr qsizetype maximumPeaks = 5;

// A number in [0, 1) that depends only on the two texts, so that a project keeps its place from one
// run and machine to the next: the first 8 bytes of the SHA-256 of the UTF-8 of salt, "|" and key,
// read most significant byte first, times 2^-64.
double stableUnitValue(const QString &key, const QString &salt);

// A token count in a few characters: "-" for a negative count, then the magnitude m in the largest
// unit it reaches, "T" (10^12), "B" (10^9), "M" (10^6) or "K" (10^3) (at most one fraction digit, none
// when it is zero, no grouping, in the locale), else m as a whole number in the locale. The
// thresholds apply before rounding, so 999,999 reads "1000K".
QString compactTokenCount(qint64 count, const QLocale &locale = QLocale());

// The token total of every project path of the entries (trimmed; entries without a path or with a
// blank one are skipped). An entry adds the sum of its four counts, 0 when that is negative, so a
// path whose entries carry no tokens is still listed with 0.
QHash<QString, qint64> projectTokenTotals(const ClaudeUsageEntries &entries);

// One project per path of the totals, in no particular order: its title from `titles`, else the
// path's last folder name, else the path with the home folder as "~"; its message count from
// `messageCounts`, else 0.
QList<UsageTokenTerrainProject> makeTerrainProjects(const QHash<QString, qint64> &totals,
    const QHash<QString, QString> &titles, const QHash<QString, qint64> &messageCounts, const QString &homePath);

// The projects the terrain shows, at most five: from the entries' totals (absent without a cost
// record) when they name any project, the snapshot's projects giving titles and message counts,
// by token total then title; else the snapshot's projects themselves by message total then title.
QList<UsageTokenTerrainProject> terrainProjects(const QList<UsageSnapshot::ProjectBucket> &buckets,
    const std::optional<QHash<QString, qint64>> &entryTotals, const QString &homePath);

// One peak per project, in their order: standing evenly from left to right, each moved a little
// by its own stable values, higher and narrower the more tokens it has relative to the first.
QList<UsageTokenTerrainPeak> makePeaks(
    const QList<UsageTokenTerrainProject> &projects, const QLocale &locale = QLocale());

} // namespace UsageTokenTerrain
