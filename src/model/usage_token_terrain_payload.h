#pragma once

#include "model/json_decoder.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The records the usage dashboard's terrain page reads, with their JSON forms: the peaks of its
// landscape and the texts of its overlay. Pure values, any thread.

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
