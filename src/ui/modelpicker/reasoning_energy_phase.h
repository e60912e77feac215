#pragma once

#include "platform/clock.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The flow of the reasoning energy track: a phase that grows at 0.9 per second at level 0 and
// 6.5 per second at level 1. It is worked out from the clock, never summed frame by frame, and a
// change of level only changes its speed from that moment, so the flow never jumps. The view
// redraws at most 60 times a second while it runs; under reduced motion the phase stays 0.
class ReasoningEnergyPhase : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The reasoning level; drawn clamped to 0 … 1.
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(double clampedLevel READ clampedLevel NOTIFY levelChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY phaseChanged)
    // Whether the track is drawn with its shader and so needs frames.
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(double rate READ rate NOTIFY phaseChanged)

public:
    explicit ReasoningEnergyPhase(QObject *parent = nullptr);
    ~ReasoningEnergyPhase() override;

    // The clock of the phase and the frames; the system clock unless a test gives its own. Set it
    // before the track appears.
    void setClock(Clock &clock);

    double level() const { return m_level; }
    void setLevel(double level);
    double clampedLevel() const;
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);
    bool isRunning() const { return m_running; }
    void setRunning(bool running);

    // The phase now: 0 under reduced motion.
    double phase() const;
    double rate() const { return m_rate; }

    // The track came on screen: the flow starts at the level's speed.
    Q_INVOKABLE void appear();

Q_SIGNALS:
    void levelChanged();
    void phaseChanged();
    void runningChanged();

private:
    double now() const;
    void retune();
    void updateFrames();

    Clock *m_clock;
    double m_level = 0;
    bool m_reduceMotion = false;
    bool m_running = true;
    bool m_appeared = false;
    double m_phaseOrigin = 0; // seconds on the clock's monotonic time
    double m_phaseAtOrigin = 0;
    double m_rate = 0;
    TimerHandle m_frames;
};
