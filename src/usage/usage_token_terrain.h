#pragma once

#include "model/json_decoder.h"
#include "model/usage_snapshot.h"

#include <QHash>
#include <QJsonObject>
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

// One peak as the page reads it. Positions and spreads are in terrain units: the floor spans -1 to
// 1 across (x) and in depth (z).
struct UsageTokenTerrainPeak {
    QString id;
    QString title;
    qint64 messageCount = 0;
    qint64 estimatedTokens = 0;
    QString displayLabel; // "app (1.5K Tokens)"
    double normalizedValue = 0; // the token total relative to the first peak's, 0.06 to 1
    double centerX = 0;
    double centerZ = 0;
    double spreadX = 0;
    double spreadZ = 0;
    double amplitude = 0; // height factor
    bool operator==(const UsageTokenTerrainPeak &) const = default;

    // Exactly the eleven keys. Reading needs every one of them with a value of its kind (the first
    // missing, null or mistyped key in field order fails) and ignores keys of other names.
    QJsonObject toJson() const;
    static Decoded<UsageTokenTerrainPeak> fromJson(const QJsonObject &json);
};

// The page's terrain data: {"peaks": [...]}, in rank order.
struct UsageTokenTerrainPayload {
    QList<UsageTokenTerrainPeak> peaks;
    bool operator==(const UsageTokenTerrainPayload &) const = default;

    QJsonObject toJson() const;
    // "peaks" must hold an array whose every element reads as a peak.
    static Decoded<UsageTokenTerrainPayload> fromJson(const QJsonObject &json);
};

// The texts of the page's two overlay pills: {"title": ..., "hint": ...}. Only written.
struct UsageTokenTerrainHudPayload {
    QString title;
    QString hint;
    bool operator==(const UsageTokenTerrainHudPayload &) const = default;

    QJsonObject toJson() const;
    // "Activity Terrain" and "Drag to orbit · Scroll to zoom · Double-click to reset".
    static UsageTokenTerrainHudPayload standard();
};

namespace UsageTokenTerrain {

inline constexpr qsizetype maximumPeaks = 5;

// A number in [0, 1) that depends only on the two texts, so that a project keeps its place from one
// run and machine to the next: the first 8 bytes of the SHA-256 of the UTF-8 of salt, "|" and key,
// read most significant byte first, times 2^-64.
double stableUnitValue(const QString &key, const QString &salt);

// A token count in a few characters: "-" for a negative count, then the magnitude m as m/1,000,000
// with "M" from 1,000,000 on, else m/1,000 with "K" from 1,000 on (at most one fraction digit, none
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
