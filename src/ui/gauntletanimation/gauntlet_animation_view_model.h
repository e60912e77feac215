#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

class GauntletAnimationHost;

// Plays the Gauntlet activation over the window the user works in, once for the process (every
// window's shell holds a GauntletAnimationHost over its content). `presentGauntletAnimation` tears
// down any animation already shown, picks the host window, lays the activation view over it from
// the launch point, catches Escape in every window while it shows, and runs the caller's action only
// when the user confirms, after the view is gone. Nothing else decides about Gauntlet mode here.
// Main thread only.
class GauntletAnimationViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isShowing READ isShowing NOTIFY isShowingChanged)

public:
    static GauntletAnimationViewModel &instance();
    static GauntletAnimationViewModel *create(QQmlEngine *, QJSEngine *);

    bool isShowing() const { return !m_view.isNull(); }
    // The view now shown; null when none.
    QQuickItem *view() const { return m_view; }

    // `sourcePoint` in global screen coordinates (top-left origin, y down), where the artifact's
    // flight begins. Without a host window nothing shows and the action is dropped.
    void presentGauntletAnimation(QPointF sourcePoint, std::function<void()> onConfirm);
    Q_INVOKABLE void presentGauntletAnimation(QPointF sourcePoint, const QJSValue &onConfirm);
    // Safe when nothing shows.
    Q_INVOKABLE void dismissGauntletAnimation();

    // The shells' hosts, as they come and go.
    void addHost(GauntletAnimationHost *host);
    void removeHost(GauntletAnimationHost *host);
    // The host the animation goes to for a launch at `sourcePoint`: the parent of the focused
    // window when that window is a transient child of a host's window, else the focused window,
    // else the first shown window that contains the point, else the first shown window.
    GauntletAnimationHost *resolveHost(QPointF sourcePoint) const;

Q_SIGNALS:
    void isShowingChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void confirm();

private:
    GauntletAnimationViewModel();

    QList<QPointer<GauntletAnimationHost>> m_hosts;
    QPointer<QQuickItem> m_view;
    QPointer<QQuickItem> m_focusBefore;
    std::function<void()> m_onConfirm;
    bool m_filtering = false;
};

// Where a window's shell lets the Gauntlet activation play: an item over the whole window, under
// which the view is laid while it shows. It registers itself with the controller for its lifetime.
class GauntletAnimationHost : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit GauntletAnimationHost(QQuickItem *parent = nullptr);
    ~GauntletAnimationHost() override;

    // The window is shown and not minimised.
    bool isEligible() const;
};
