#pragma once

#include "platform/clock.h"
#include "ui/newchat/new_chat_stage.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QVector4D>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

// The clock of the bloom backdrop: the stage time of each frame with the warp and the seismic
// charge at it, and the intensity the settings chose. The stage clock runs from `epoch` with wall
// time and stands still while paused (reduced motion, or the window in the background), resuming
// where it stopped. Frames come 30 a second while idle and 60 while resolving, none while paused or
// while nothing draws the bloom. Times go through a Clock (the system's unless one is given), so
// tests run them in virtual time. A clock in use holds the stage's ambient sound bed
// (NewChatSpaceField). GUI thread only.
class BloomClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Invalid: the moment the clock was made.
    Q_PROPERTY(QDateTime epoch READ epoch WRITE setEpoch NOTIFY epochChanged)
    Q_PROPERTY(bool isResolving READ isResolving WRITE setResolving NOTIFY resolvingChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY pausedChanged)
    // The window is hidden or minimised.
    Q_PROPERTY(bool inBackground READ inBackground WRITE setInBackground NOTIFY pausedChanged)
    // Something draws the bloom: frames are wanted.
    Q_PROPERTY(bool drawn READ drawn WRITE setDrawn NOTIFY framesRunningChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool framesRunning READ framesRunning NOTIFY framesRunningChanged)
    Q_PROPERTY(double stageTime READ stageTime NOTIFY frameChanged)
    Q_PROPERTY(double warpPhase READ warpPhase NOTIFY frameChanged)
    Q_PROPERTY(double warpRate READ warpRate NOTIFY frameChanged)
    Q_PROPERTY(double warpJump READ warpJump NOTIFY frameChanged)
    Q_PROPERTY(double genie READ genie NOTIFY frameChanged)
    Q_PROPERTY(double charge READ charge NOTIFY frameChanged)
    // A vector4d: star density, brightness, streak length, depth layers.
    Q_PROPERTY(QVariant intensityVector READ intensityVariant NOTIFY intensityChanged)
    Q_PROPERTY(double intensityScalar READ intensityScalar NOTIFY intensityChanged)

public:
    explicit BloomClock(QObject *parent = nullptr);
    BloomClock(Clock &clock, QObject *parent = nullptr);
    ~BloomClock() override;

    // A test's clock in place of the system's: the stage starts again at its now.
    void setClock(Clock &clock);

    QDateTime epoch() const { return m_epoch; }
    void setEpoch(const QDateTime &epoch);
    bool isResolving() const { return m_resolving; }
    void setResolving(bool value);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool value);
    bool inBackground() const { return m_inBackground; }
    void setInBackground(bool value);
    bool drawn() const { return m_drawn; }
    void setDrawn(bool value);
    bool isPaused() const { return m_reduceMotion || m_inBackground; }
    bool framesRunning() const { return m_frames.isActive(); }
    std::chrono::milliseconds frameInterval() const;

    // The stage time at a wall time: 7.5 under reduced motion; otherwise the time since the epoch
    // less the pauses, never below 0.
    double stageTimeAt(const QDateTime &now) const;
    // The values at the clock's now; a frame tells QML to read them again.
    double stageTime() const { return stageTimeAt(m_clock->now()); }
    double warpPhase() const { return m_drive.phase(stageTime()); }
    double warpRate() const { return m_drive.rate(stageTime()); }
    double warpJump() const { return m_drive.jump(stageTime()); }
    double genie() const { return chargeAt(stageTime()).genie; }
    double charge() const { return chargeAt(stageTime()).charge; }
    NewChatWarpIntensity intensity() const { return m_intensity; }
    QVector4D intensityVector() const { return NewChatWarp::intensityVector(m_intensity); }
    QVariant intensityVariant() const { return QVariant::fromValue(intensityVector()); }
    double intensityScalar() const { return NewChatWarp::intensityScalar(m_intensity); }

Q_SIGNALS:
    void epochChanged();
    void resolvingChanged();
    void pausedChanged();
    void framesRunningChanged();
    void frameChanged();
    void intensityChanged();

private:
    SeismicCharge chargeAt(double t) const;
    void start();
    void setPaused(bool reduceMotion, bool inBackground);
    void followIntensity();
    void scheduleFrames();

    Clock *m_clock;
    TimerHandle m_frames;
    std::chrono::milliseconds m_framePeriod{ 0 };
    QDateTime m_epoch;
    bool m_resolving = false;
    bool m_reduceMotion = false;
    bool m_inBackground = false;
    bool m_drawn = true;
    std::optional<QDateTime> m_pausedAt;
    double m_accumulatedPause = 0;
    NewChatWarpDrive m_drive;
    std::optional<double> m_genieStart;
    NewChatWarpIntensity m_intensity = NewChatWarpIntensity::Classic;
};
