#include "ui/newchat/new_chat_coalescence_rules.h"

#include "ui/newchat/new_chat_handoff_effects.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace NewChatCoalescenceRules {

namespace {

double uniform(QRandomGenerator &random, double from, double to)
{
    return from + (to - from) * random.generateDouble();
}

} // namespace

Grid grid(int pixelWidth, int pixelHeight, int maximumCount, double scale)
{
    Grid result;
    const int smallest = int(std::lround(4 * scale));
    const double area = double(pixelWidth) * double(pixelHeight) / std::max(1, maximumCount);
    result.cell = std::max({ 1, smallest, int(std::ceil(std::sqrt(area))) });
    result.columns = (pixelWidth + result.cell - 1) / result.cell;
    result.rows = (pixelHeight + result.cell - 1) / result.cell;
    result.step = result.cell < 5 ? 1 : result.cell / 5;
    return result;
}

QList<NewChatCoalescence::Particle> sampleParticles(
    const QImage &snapshot, int maximumCount, double scale, const QRectF &frame, QRandomGenerator &random)
{
    if (snapshot.isNull() || maximumCount <= 0 || scale <= 0)
        return {};
    // Premultiplied RGBA bytes, so a colour sum over alpha gives the cell's true colour.
    const QImage pixels = snapshot.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int w = pixels.width();
    const int h = pixels.height();
    const Grid cells = grid(w, h, maximumCount, scale);
    QList<NewChatCoalescence::Particle> particles;
    for (int row = 0; row < cells.rows; ++row) {
        for (int column = 0; column < cells.columns; ++column) {
            const int x0 = column * cells.cell;
            const int x1 = std::min(w, x0 + cells.cell);
            const int y0 = row * cells.cell;
            const int y1 = std::min(h, y0 + cells.cell);
            double red = 0, green = 0, blue = 0, alpha = 0, largestAlpha = 0;
            int count = 0;
            for (int y = y0; y < y1; y += cells.step) {
                const uchar *line = pixels.constScanLine(y);
                for (int x = x0; x < x1; x += cells.step) {
                    const uchar *pixel = line + 4 * x;
                    red += pixel[0] / 255.0;
                    green += pixel[1] / 255.0;
                    blue += pixel[2] / 255.0;
                    alpha += pixel[3] / 255.0;
                    largestAlpha = std::max(largestAlpha, pixel[3] / 255.0);
                    ++count;
                }
            }
            if (count == 0)
                continue;
            const double meanAlpha = alpha / count;
            if (meanAlpha <= 0.02 && largestAlpha <= 0.12)
                continue;
            NewChatCoalescence::Particle particle;
            particle.home
                = QRectF(frame.left() + x0 / scale, frame.top() + y0 / scale, (x1 - x0) / scale, (y1 - y0) / scale);
            const double divisor = std::max(0.0001, alpha);
            particle.red = std::min(1.0, red / divisor);
            particle.green = std::min(1.0, green / divisor);
            particle.blue = std::min(1.0, blue / divisor);
            particle.coverage = std::min(1.0, std::max(meanAlpha, 0.5 * largestAlpha));
            // Cells settle in a sweep from left to right and a little from top to bottom.
            const QPointF centre = particle.home.center();
            particle.landing = 0.64
                + 0.24
                    * (0.8 * (centre.x() - frame.left()) / std::max(1.0, frame.width())
                        + 0.2 * (centre.y() - frame.top()) / std::max(1.0, frame.height()))
                + uniform(random, 0, 0.08);
            particle.launch = uniform(random, 0, 0.16);
            particle.sprayAngle = uniform(random, -2, 2);
            particle.sprayReach = uniform(random, 0.4, 1.05);
            particle.cloudAngle = uniform(random, 0, 2 * std::numbers::pi);
            particle.cloudRadius = uniform(random, 24, 120);
            particle.moteRadius = uniform(random, 0.7, 1.5);
            particle.shimmerPhase = uniform(random, 0, 2 * std::numbers::pi);
            particles.append(particle);
        }
    }
    return particles;
}

NewChatCoalescencePointer fromSnapshot(const QString &messageID, const QImage &snapshot, double scale,
    const QRectF &frame, int maximumCount, QRandomGenerator &random)
{
    if (snapshot.isNull() || snapshot.width() == 0)
        return nullptr;
    QList<NewChatCoalescence::Particle> particles = sampleParticles(snapshot, maximumCount, scale, frame, random);
    if (particles.size() < minimumParticleCount)
        return nullptr;
    auto coalescence = std::make_shared<NewChatCoalescence>();
    coalescence->id = QUuid::createUuid();
    coalescence->messageID = messageID;
    coalescence->snapshot = snapshot;
    coalescence->snapshotScale = scale;
    coalescence->frame = frame;
    coalescence->particles = std::move(particles);
    return coalescence;
}

double flightProgress(const NewChatCoalescence::Particle &particle, double t)
{
    return (t - particle.launch) / std::max(0.1, particle.landing - particle.launch);
}

QPointF flightPoint(const NewChatCoalescence::Particle &particle, const QRectF &bubble, const QRectF &home,
    double fieldWidth, double u, double t)
{
    const QPointF launch(fieldWidth / 2, NewChatHandoffEffects::anchorDepth);
    const QPointF target = home.center();
    const QPointF toTarget = target - launch;
    const double direct = std::atan2(toTarget.y(), toTarget.x());
    const double distance = std::hypot(toTarget.x(), toTarget.y());
    // A spray that would point steeply upwards turns the other way.
    double spray = direct + particle.sprayAngle;
    if (std::sin(spray) < -0.25)
        spray = direct - particle.sprayAngle;
    const QPointF p1
        = launch + particle.sprayReach * std::max(140.0, distance) * QPointF(std::cos(spray), std::sin(spray));
    const QPointF fromCentre = target - bubble.center();
    const double approach = std::hypot(fromCentre.x(), fromCentre.y()) > 4
        ? std::atan2(fromCentre.y(), fromCentre.x()) + 1.15 // a swirl around the bubble's centre
        : particle.cloudAngle;
    const QPointF p2 = target + particle.cloudRadius * QPointF(std::cos(approach), std::sin(approach));
    const double tau = u <= 0 ? 0 : 1 - std::pow(1 - std::min(1.0, u), 3);
    const double rest = 1 - tau;
    QPointF point = rest * rest * rest * launch + 3 * rest * rest * tau * p1 + 3 * rest * tau * tau * p2
        + tau * tau * tau * target;
    const double wobble = 3.2 * std::sin(std::numbers::pi * tau);
    point += QPointF(
        wobble * std::sin(particle.shimmerPhase + 17 * t), wobble * std::cos(1.7 * particle.shimmerPhase + 13 * t));
    return point;
}

double fieldOpacity(double t)
{
    return 1 - NewChatHandoffEffects::smoothstep((t - 1.08) / 0.2);
}

} // namespace NewChatCoalescenceRules
