#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The numbers behind the shell's visual effects, as pure functions of their inputs, and the small
// QML objects that hand them to the views. Lengths in points, times in seconds.
namespace EffectGeometry {

// The docked sidebar folding into a patch near its top edge: progress 0 is at rest, 1 folded away.
struct GenieFold {
    double rotationDegrees = 0; // about the horizontal axis through the top centre
    double scaleX = 1;
    double scaleY = 1;
    double originY = 27; // the scale's centre, below the top edge, at half the width
    double blurRadius = 0;
    double opacity = 1;
    bool operator==(const GenieFold &) const = default;
};
GenieFold genieFold(double progress);

// The radial mask that reveals the conversation backdrop from the top centre.
struct WaveReveal {
    double centerY = 0; // from the top edge
    double radius = 1; // the gradient's outer radius R
    double opaqueUntil = 0; // fraction of R up to which the mask is opaque
    double clearFrom = 0.0001; // fraction of R from which it is transparent
    bool operator==(const WaveReveal &) const = default;
};
WaveReveal waveReveal(double progress, double width, double height);

// The energy halo's breathing (pulse, 0..1) and the position of its sweep (phase, 0..1) at a time
// in seconds since 1 January 2001 UTC.
struct HaloFrame {
    double pulse = 0.5;
    double phase = 0;
    bool operator==(const HaloFrame &) const = default;
};
HaloFrame haloFrame(double seconds, double sweepPeriod, bool reduceMotion);

// A pressed button's look: scale and opacity.
struct PressLook {
    double scale = 1;
    double opacity = 1;
    bool operator==(const PressLook &) const = default;
};
PressLook pressLook(bool pressed, bool enabled, bool reduceMotion, double pressedScale, double pressedOpacity);

} // namespace EffectGeometry

// The genie fold for QML: set `progress`, read the transform.
class GenieFoldGeometry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(double rotationDegrees READ rotationDegrees NOTIFY changed)
    Q_PROPERTY(double scaleX READ scaleX NOTIFY changed)
    Q_PROPERTY(double scaleY READ scaleY NOTIFY changed)
    Q_PROPERTY(double originY READ originY NOTIFY changed)
    Q_PROPERTY(double blurRadius READ blurRadius NOTIFY changed)
    Q_PROPERTY(double opacity READ opacity NOTIFY changed)

public:
    using QObject::QObject;
    double progress() const { return m_progress; }
    void setProgress(double progress);
    double rotationDegrees() const { return m_fold.rotationDegrees; }
    double scaleX() const { return m_fold.scaleX; }
    double scaleY() const { return m_fold.scaleY; }
    double originY() const { return m_fold.originY; }
    double blurRadius() const { return m_fold.blurRadius; }
    double opacity() const { return m_fold.opacity; }

Q_SIGNALS:
    void changed();

private:
    double m_progress = 0;
    EffectGeometry::GenieFold m_fold;
};

// The wave reveal's mask for QML.
class WaveRevealGeometry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY inputChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY inputChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY inputChanged)
    Q_PROPERTY(double centerY READ centerY NOTIFY inputChanged)
    Q_PROPERTY(double radius READ radius NOTIFY inputChanged)
    Q_PROPERTY(double opaqueUntil READ opaqueUntil NOTIFY inputChanged)
    Q_PROPERTY(double clearFrom READ clearFrom NOTIFY inputChanged)

public:
    using QObject::QObject;
    double progress() const { return m_progress; }
    void setProgress(double value);
    double width() const { return m_width; }
    void setWidth(double value);
    double height() const { return m_height; }
    void setHeight(double value);
    double centerY() const { return reveal().centerY; }
    double radius() const { return reveal().radius; }
    double opaqueUntil() const { return reveal().opaqueUntil; }
    double clearFrom() const { return reveal().clearFrom; }

Q_SIGNALS:
    void inputChanged();

private:
    EffectGeometry::WaveReveal reveal() const { return EffectGeometry::waveReveal(m_progress, m_width, m_height); }
    double m_progress = 1;
    double m_width = 0;
    double m_height = 0;
};

// The halo's clock: a frame every `frameInterval` seconds (30 a second by default) while running,
// none under reduced motion.
class HaloClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double sweepPeriod READ sweepPeriod WRITE setSweepPeriod NOTIFY frameChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY frameChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY frameChanged)
    Q_PROPERTY(double frameInterval READ frameInterval WRITE setFrameInterval NOTIFY frameChanged)
    Q_PROPERTY(double pulse READ pulse NOTIFY frameChanged)
    Q_PROPERTY(double phase READ phase NOTIFY frameChanged)

public:
    explicit HaloClock(QObject *parent = nullptr);
    double sweepPeriod() const { return m_sweepPeriod; }
    void setSweepPeriod(double value);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool value);
    bool running() const { return m_running; }
    void setRunning(bool value);
    double frameInterval() const { return m_timer.interval() / 1000.0; }
    void setFrameInterval(double seconds);
    double pulse() const { return m_frame.pulse; }
    double phase() const { return m_frame.phase; }

Q_SIGNALS:
    void frameChanged();

private:
    void tick();
    void updateTimer();
    QTimer m_timer;
    double m_sweepPeriod = 4.6;
    bool m_reduceMotion = false;
    bool m_running = true;
    EffectGeometry::HaloFrame m_frame;
};
