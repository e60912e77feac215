#pragma once

#include "platform/clock.h"
#include "ui/modelpicker/detent_wheel_geometry.h"
#include "ui/modelpicker/wheel_placement.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What a detent wheel does with drags, wheel notches, trackpad scrolling, clicks and the
// accessibility actions: it keeps the drum's position in detents and settles it on whole detents,
// reporting each settle. `position` is where the drum goes: a settle sets it to the detent at once
// and the view springs there (`motion` says how), so a second notch during the spring steps on from
// the detent the first one reached. GUI thread only; the trackpad settle runs on the clock.
class DetentWheelMotion : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool vertical READ isVertical WRITE setVertical NOTIFY geometryChanged)
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY geometryChanged)
    Q_PROPERTY(double stepDegrees READ stepDegrees WRITE setStepDegrees NOTIFY geometryChanged)
    Q_PROPERTY(double entranceSpin READ entranceSpin WRITE setEntranceSpin NOTIFY geometryChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(Motion motion READ motion NOTIFY motionChanged)
    Q_PROPERTY(int currentDetent READ currentDetent NOTIFY positionChanged)
    Q_PROPERTY(bool dragging READ isDragging NOTIFY draggingChanged)
    Q_PROPERTY(double settleSpring READ settleSpring CONSTANT)
    Q_PROPERTY(double settleDamping READ settleDamping CONSTANT)
    Q_PROPERTY(double entranceSpring READ entranceSpring CONSTANT)
    Q_PROPERTY(double entranceDamping READ entranceDamping CONSTANT)

public:
    // How the view follows the latest change of `position`.
    enum class Motion {
        Immediate, // follow the pointer or the trackpad
        Settle, // the settle spring (0.36 s, damping 0.8)
        Entrance, // the entrance spring (0.62 s, damping 0.72)
    };
    Q_ENUM(Motion)

    explicit DetentWheelMotion(QObject *parent = nullptr);
    ~DetentWheelMotion() override;

    // The clock of the trackpad settle; the system clock unless a test gives its own.
    void setClock(Clock &clock) { m_clock = &clock; }

    int count() const { return m_count; }
    void setCount(int count);
    int selectedIndex() const { return m_selectedIndex; }
    // After start-up, turns the drum to the new detent (no settle report) unless a drag is on.
    void setSelectedIndex(int index);
    bool isVertical() const { return m_axis == DetentWheelGeometry::Axis::Vertical; }
    void setVertical(bool vertical);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    double stepDegrees() const { return m_stepDegrees; }
    void setStepDegrees(double degrees);
    double entranceSpin() const { return m_entranceSpin; }
    void setEntranceSpin(double spin);

    double position() const { return m_position; }
    Motion motion() const { return m_motion; }
    int currentDetent() const { return DetentWheelGeometry::detentIndex(m_position, m_count); }
    bool isDragging() const { return m_dragOrigin.has_value(); }
    int lastDetent() const { return m_lastDetent; }
    bool hasPendingSettle() const { return m_settleTimer.isActive(); }

    double settleSpring() const;
    double settleDamping() const;
    double entranceSpring() const;
    double entranceDamping() const;

    // The drum starts `entranceSpin` detents away from the selected one.
    void classBegin() override { }
    void componentComplete() override;

    // How the cell of item `index` is drawn while the drum shows `shownPosition`, on a wheel
    // `wheelLength` long along its axis (none: no edge), where no cell is drawn cut by an end.
    Q_INVOKABLE WheelPlacement placement(
        int index, double shownPosition, double cellWidth, double cellHeight, double wheelLength = 0) const;

    // On screen: the drum springs from its entrance offset to the selected detent.
    Q_INVOKABLE void appear();
    // Off screen: a pending trackpad settle is dropped.
    Q_INVOKABLE void disappear();

    // A drag along the axis, in points from where it began (past the 3-point threshold).
    Q_INVOKABLE void dragChanged(double translation);
    // The drag let go at `translation` moving at `velocity` points per second: settles where the
    // flick would carry it.
    Q_INVOKABLE void dragEnded(double translation, double velocity);
    // A single click on the cell of item `index`.
    Q_INVOKABLE void clickCell(int index);
    // A scroll-wheel event over the wheel (`hovering`) with its deltas; `precise` for a trackpad's
    // pixel deltas, else a notched wheel's. True when the event is consumed.
    Q_INVOKABLE bool wheel(double deltaX, double deltaY, bool precise, bool hovering);
    // The accessibility actions.
    Q_INVOKABLE void increment();
    Q_INVOKABLE void decrement();

Q_SIGNALS:
    void countChanged();
    void selectedIndexChanged();
    void geometryChanged();
    void positionChanged();
    void motionChanged();
    void draggingChanged();
    // The drum came to rest on `index` by the user's doing; also when it is the detent it left.
    void settled(int index);
    // The cell resting at the centre was clicked.
    void activated();
    // One tick for each detent the centre crosses or reaches with a notch. The Linux desktop has no
    // haptic device to play it on; an owner may sound or show it.
    void detentCrossed();

private:
    int clampedSelectedIndex() const;
    void setPosition(double position, Motion motion);
    void settle(double target, bool haptic);
    void setLivePosition(double requested);
    void setDragOrigin(std::optional<double> origin);

    Clock *m_clock;
    int m_count = 0;
    int m_selectedIndex = 0;
    DetentWheelGeometry::Axis m_axis = DetentWheelGeometry::Axis::Vertical;
    double m_spacing = 30;
    double m_stepDegrees = 20;
    double m_entranceSpin = 0;
    bool m_complete = false;

    double m_position = 0;
    Motion m_motion = Motion::Immediate;
    int m_lastDetent = 0;
    std::optional<double> m_dragOrigin;
    TimerHandle m_settleTimer;
};
