#pragma once

#include "platform/clock.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRandomGenerator>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

// The window's energy border while its conversation is in Gauntlet mode: a spectrum rim around the
// window's rounded edge and, every 7 to 13 seconds, a short lightning strike along the top edge and
// down the right edge. Lengths in points, canvas coordinates from the top-left corner, y down.
namespace GauntletEdgeLightning {

inline constexpr std::chrono::milliseconds strikeDuration{ 620 };
inline constexpr std::chrono::milliseconds shortestPause{ 7000 };
inline constexpr std::chrono::milliseconds longestPause{ 13000 };

// The ten points of the top-edge bolt and of the right-edge bolt of a W x H window at a strike's
// travel (0...1): the bolts slide 225 points along their edge as the strike runs; only points 1 to 9
// are kept inside the window.
QList<QPointF> topBolt(double width, double travel);
QList<QPointF> rightBolt(double width, double height, double travel);

// A strike `elapsed` into its run: how far it has travelled (0...1) and how strong it is (rising to
// 1 halfway and back to 0).
struct Strike {
    double travel = 0;
    double intensity = 0;
    bool operator==(const Strike &) const = default;
};
Strike strikeAt(std::chrono::milliseconds elapsed);

// The pause before the next strike for a uniform draw in 0...1: 7 to 13 seconds, both included.
std::chrono::milliseconds pauseFor(double unitDraw);

// The rim: its line width and opacity, standard or with increased contrast.
struct Rim {
    double lineWidth = 1.0;
    double opacity = 0.46;
    bool operator==(const Rim &) const = default;
};
Rim rim(bool increasedContrast);

} // namespace GauntletEdgeLightning

// The border's strikes for QML. While `running`, it waits a random pause, strikes for 0.62 s,
// and waits again; the border sets `running` while it is on screen. Reduced motion is read when the
// loop starts: then it never strikes. During a strike a frame (`tick`, from the window's frames)
// brings `travel` and `intensity` up to the clock's now. Times go through a Clock (the system's
// unless a test gives one). GUI thread only.
class GauntletStrikeLoop : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool striking READ isStriking NOTIFY strikingChanged)
    Q_PROPERTY(double travel READ travel NOTIFY frameChanged)
    Q_PROPERTY(double intensity READ intensity NOTIFY frameChanged)

public:
    explicit GauntletStrikeLoop(QObject *parent = nullptr);
    ~GauntletStrikeLoop() override;

    // A test's clock and draws in place of the system's; call before the loop runs.
    void setClock(Clock &clock) { m_clock = &clock; }
    void setSeed(quint32 seed) { m_random.seed(seed); }

    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool value);
    bool isStriking() const { return m_strikeStartedAt.has_value(); }
    double travel() const { return m_frame.travel; }
    double intensity() const { return m_frame.intensity; }

    Q_INVOKABLE void tick();
    // The two bolts at the current travel, for the canvas: lists of points.
    Q_INVOKABLE QVariantList topBolt(double width) const;
    Q_INVOKABLE QVariantList rightBolt(double width, double height) const;

Q_SIGNALS:
    void runningChanged();
    void reduceMotionChanged();
    void strikingChanged();
    void frameChanged();

private:
    void waitForNextStrike();
    void strike();
    void endStrike();

    Clock *m_clock;
    QRandomGenerator m_random;
    TimerHandle m_timer;
    bool m_running = false;
    bool m_reduceMotion = false;
    std::optional<std::chrono::milliseconds> m_strikeStartedAt;
    GauntletEdgeLightning::Strike m_frame;
};
