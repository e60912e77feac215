#pragma once

#include "viewmodel/newchat/new_chat_coalescence.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QRandomGenerator;

// How the first message's bubble is cut into particles and how they fly in and settle: lengths are
// points in the window's content coordinates, times seconds after the coalescence's `startedAt`.
namespace NewChatCoalescenceRules {

// The grid of a snapshot of w × h pixels cut into at most about `maximumCount` cells of at least
// 4 points: the cell side in pixels, the columns and rows, and the sampling step inside a cell.
struct Grid {
    int cell = 0;
    int columns = 0;
    int rows = 0;
    int step = 1;
    bool operator==(const Grid &) const = default;
};
Grid grid(int pixelWidth, int pixelHeight, int maximumCount, double scale);

// The cells of the snapshot that show something (mean alpha above 0.02 or some pixel above 0.12),
// with their colours and random flight parameters. `frame` places the snapshot, whose pixels are
// `scale` per point.
QList<NewChatCoalescence::Particle> sampleParticles(
    const QImage &snapshot, int maximumCount, double scale, const QRectF &frame, QRandomGenerator &random);

// The least number of particles a capture must give to be played.
inline constexpr int minimumParticleCount = 12;

// The coalescence of a snapshot of the message's bubble, taken at `scale` pixels per point and
// lying at `frame` in the window; null when the snapshot is empty or gives fewer than 12 particles
// (a mostly transparent bubble).
NewChatCoalescencePointer fromSnapshot(const QString &messageID, const QImage &snapshot, double scale,
    const QRectF &frame, int maximumCount, QRandomGenerator &random);

// A particle's flight progress at t: 0 at its launch, 1 at its landing; in flight while 0 < u < 1.
double flightProgress(const NewChatCoalescence::Particle &particle, double t);

// Where a particle is at flight progress u and time t, in the coordinates of a field `fieldWidth`
// wide in which the bubble lies at `bubble` and the particle's home at `home`: launched 25 below
// the field's top centre, sprayed out, curving in towards home with a wobble strongest mid-flight.
QPointF flightPoint(const NewChatCoalescence::Particle &particle, const QRectF &bubble, const QRectF &home,
    double fieldWidth, double u, double t);

// The opacity of the whole field at t: 1 until 1.08 s, gone at 1.28 s.
double fieldOpacity(double t);

} // namespace NewChatCoalescenceRules
