#pragma once

#include "platform/clock.h"
#include "viewmodel/lookups/peer_window.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class AppViewModel;
class QJSEngine;
class QQmlEngine;

// Every window's view model of the process, held weakly in the order they registered. While two
// or more are alive a heartbeat hands each of them the list of the others every 0.2 s, so that a
// window follows the runs other windows own. The registry also carries the "New Window" request
// of a view to whoever opens windows. One for the process (shared()); GUI thread only.
class AppViewModelPeers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int windowCount READ windowCount NOTIFY windowCountChanged)

public:
    static constexpr std::chrono::milliseconds tickInterval{ 200 };

    static AppViewModelPeers &shared();
    static AppViewModelPeers *create(QQmlEngine *, QJSEngine *);

    // Adds a view model once (a second call does nothing) and starts the heartbeat when it makes two.
    void registerPeer(AppViewModel *viewModel);
    // Removes the boxes whose view model has gone, keeping the order of the others.
    void pruneDeadBoxes();
    // Starts the heartbeat with two or more live view models, stops it with fewer.
    void updateHeartbeat();

    QList<AppViewModel *> liveViewModels() const;
    // The live view models other than this one, in registry order.
    QList<AppViewModel *> peersOf(const AppViewModel *viewModel) const;
    // The same windows as their features see each other.
    QList<PeerWindow> peerWindowsOf(const QObject *viewModel) const;
    bool isHeartbeatRunning() const { return m_heartbeat.isActive(); }
    int windowCount() const { return int(liveViewModels().size()); }

    // Asks for another window; whoever opens windows answers newWindowRequested.
    Q_INVOKABLE void requestNewWindow();

Q_SIGNALS:
    void newWindowRequested();
    void windowCountChanged();

private:
    AppViewModelPeers() = default;
    void tick();

    QList<QPointer<AppViewModel>> m_boxes;
    TimerHandle m_heartbeat;
};
