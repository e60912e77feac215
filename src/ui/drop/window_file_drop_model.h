#pragma once

#include "platform/clock.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The drop state of one window: whether an acceptable drag is over it, whether the drop aura is on
// screen, where the pointer is, where the composer sits (where the flight lands), and the flight
// of the last drop toward the composer. One per signed-in window, made by its content gate with the
// window's parts, which the shell hands to its drop target and its aura; the composer is the
// window's item named "composer". What a drop brings goes out as signals, which the shell hands to
// the composer and the status line.
//
// A drag that leaves and comes back within 0.09 s stays one drag; after a drag ends the aura fades
// for 0.26 s. Times go through the window's clock (the view model's). Points are in the window's
// scene coordinates. GUI thread only.
class WindowFileDropModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the window's content gate while it shows the shell")
    Q_PROPERTY(bool isTargeted READ isTargeted NOTIFY isTargetedChanged)
    Q_PROPERTY(bool isAuraVisible READ isAuraVisible NOTIFY isAuraVisibleChanged)
    Q_PROPERTY(bool hasFlight READ hasFlight NOTIFY flightChanged)
    Q_PROPERTY(QString flightID READ flightID NOTIFY flightChanged)
    Q_PROPERTY(QPointF flightOrigin READ flightOrigin NOTIFY flightChanged)

public:
    struct Flight {
        QUuid id;
        QPointF origin;
        bool operator==(const Flight &) const = default;
    };

    static constexpr std::chrono::milliseconds exitDebounce{ 90 };
    static constexpr std::chrono::milliseconds auraFade{ 260 };
    static constexpr QLatin1StringView composerObjectName{ "composer" };
    // How long a flight's packet is shown before the flight is over.
    static constexpr std::chrono::milliseconds flightDuration{ 500 };

    // Its delays are timed on the window's clock, which outlives it.
    explicit WindowFileDropModel(Clock &clock, QObject *parent = nullptr);

    Clock &clock() const { return m_clock; }
    // The files of a drop, for the composer, which copies them into the attachment store
    // (`attachRequested`).
    void attach(const QList<QUrl> &urls) { Q_EMIT attachRequested(urls); }
    // A sentence about what a drop could not attach, for the status line (`problemReported`).
    void reportProblem(const QString &message) { Q_EMIT problemReported(message); }

    bool isTargeted() const { return m_isTargeted; }
    bool isAuraVisible() const { return m_isAuraVisible; }
    const std::optional<Flight> &flight() const { return m_flight; }
    bool hasFlight() const { return m_flight.has_value(); }
    QString flightID() const;
    QPointF flightOrigin() const { return m_flight ? m_flight->origin : QPointF(); }

    // Not published: read by the aura on every frame.
    const std::optional<QPointF> &pointer() const { return m_pointer; }
    void setPointer(const QPointF &point) { m_pointer = point; }
    QDateTime phaseChangedAt() const { return m_phaseChangedAt; }
    QDateTime sessionEpoch() const { return m_sessionEpoch; }

    // The window whose composer the flight lands on (set by the window's drop target), and the
    // composer's frame in it; none while no composer is shown.
    void setWindow(QQuickWindow *window) { m_window = window; }
    std::optional<QRectF> landingFrame() const;
    Q_INVOKABLE bool hasLandingFrame() const { return landingFrame().has_value(); }

    // A drag entered (with its location) or a drop area reports that it is targeted (without).
    void dropTargetMoved(const std::optional<QPointF> &point);
    // A drag left or ended: targeting ends 0.09 s later unless a drag comes back first.
    void dropTargetExited();
    // Ends targeting now; the aura fades out over 0.26 s.
    void settleDropTarget();
    // A drop at the location: targeting ends at once and a new flight starts there.
    void dropPerformed(const QPointF &point);
    // A flight's packet is on screen: the flight ends 0.5 s later.
    Q_INVOKABLE void flightShown(const QString &flightID);
    // Clears the flight when it still is the given one.
    Q_INVOKABLE void finishFlight(const QString &flightID);

    // The aura's glow at this moment, in a space whose top left is `origin` in the scene and whose
    // size is `size`: its intensity (0..1, rising over 0.18 s, falling over 0.26 s), the point it
    // gathers at (the pointer, else the composer's centre, else 50 % across and 78 % down), and the
    // seconds since the drag began.
    Q_INVOKABLE double glowIntensity() const;
    Q_INVOKABLE QPointF glowFocus(const QPointF &origin, const QSizeF &size) const;
    Q_INVOKABLE double glowElapsed() const;
    // Where the "Drop to attach" pill is centred: 54 points above the composer's centre (or the
    // fallback point), never closer than 40 points to the top.
    Q_INVOKABLE QPointF pillCentre(const QPointF &origin, const QSizeF &size) const;
    // The end of a flight: the composer's centre; the fallback point while none is known.
    Q_INVOKABLE QPointF landingCentre(const QPointF &origin, const QSizeF &size) const;
    // A flight's tile at `progress` from `from` to `to`: on the straight line, raised by up to
    // 18 % of the distance (at most 90 points), most at half way.
    Q_INVOKABLE static QPointF flightPosition(const QPointF &from, const QPointF &to, double progress);

Q_SIGNALS:
    void isTargetedChanged();
    void isAuraVisibleChanged();
    void flightChanged();
    void attachRequested(const QList<QUrl> &urls);
    void problemReported(const QString &message);

private:
    void setTargeted(bool value);
    void setAuraVisible(bool value);
    void setFlight(std::optional<Flight> flight);

    Clock &m_clock;
    QPointer<QQuickWindow> m_window;
    mutable QPointer<QQuickItem> m_composerItem; // found again when it leaves the window
    bool m_isTargeted = false;
    bool m_isAuraVisible = false;
    std::optional<Flight> m_flight;
    std::optional<QPointF> m_pointer;
    QDateTime m_phaseChangedAt;
    QDateTime m_sessionEpoch;
    int m_exitGeneration = 0;
    int m_fadeGeneration = 0;
};
