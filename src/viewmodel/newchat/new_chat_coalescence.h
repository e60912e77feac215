#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// The first message's bubble caught as a picture and cut into a grid of particles, which fly in
// from the top centre of the pane and settle into the bubble's place. Lengths are points in the
// window's content coordinates (origin top left), times seconds after `startedAt`.
struct NewChatCoalescence {
    struct Particle {
        QRectF home; // the cell's place in the bubble
        double red = 0; // the cell's mean colour, 0…1, not premultiplied
        double green = 0;
        double blue = 0;
        double coverage = 0; // how opaque the cell is, 0…1
        double launch = 0; // when it sets off, 0…0.16
        double landing = 0; // when it arrives, 0.64…0.96
        double sprayAngle = 0; // radians, −2…2: the first leg's deviation from the direct line
        double sprayReach = 0; // 0.4…1.05: the first leg's length relative to the distance
        double cloudAngle = 0; // radians, 0…2π: the approach of a cell at the bubble's centre
        double cloudRadius = 0; // 24…120: the approach control point's distance from home
        double moteRadius = 0; // 0.7…1.5
        double shimmerPhase = 0; // radians, 0…2π
        bool operator==(const Particle &) const = default;
    };

    QUuid id;
    QString messageID;
    QImage snapshot;
    double snapshotScale = 1; // snapshot pixels per point
    QRectF frame; // the bubble
    QList<Particle> particles; // row by row from the top, left to right
    std::optional<QDateTime> startedAt; // set when the effect begins
};

using NewChatCoalescencePointer = std::shared_ptr<const NewChatCoalescence>;
