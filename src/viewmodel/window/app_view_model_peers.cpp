#include "viewmodel/window/app_view_model_peers.h"

#include "viewmodel/peers/window_peers.h"
#include "viewmodel/window/app_view_model.h"

#include <QJSEngine>

AppViewModelPeers &AppViewModelPeers::shared()
{
    static AppViewModelPeers *const registry = new AppViewModelPeers; // lives as long as the process
    return *registry;
}

AppViewModelPeers *AppViewModelPeers::create(QQmlEngine *, QJSEngine *)
{
    AppViewModelPeers *registry = &shared();
    QJSEngine::setObjectOwnership(registry, QJSEngine::CppOwnership);
    return registry;
}

void AppViewModelPeers::registerPeer(AppViewModel *viewModel)
{
    pruneDeadBoxes();
    if (!viewModel || m_boxes.contains(viewModel))
        return;
    m_boxes.append(viewModel);
    // A closed window stops the heartbeat at once when it leaves fewer than two.
    connect(viewModel, &QObject::destroyed, this, [this] {
        pruneDeadBoxes();
        updateHeartbeat();
        Q_EMIT windowCountChanged();
    });
    updateHeartbeat();
    Q_EMIT windowCountChanged();
}

void AppViewModelPeers::pruneDeadBoxes()
{
    m_boxes.removeIf([](const QPointer<AppViewModel> &box) { return box.isNull(); });
}

QList<AppViewModel *> AppViewModelPeers::liveViewModels() const
{
    QList<AppViewModel *> live;
    for (const QPointer<AppViewModel> &box : m_boxes) {
        if (box)
            live.append(box.data());
    }
    return live;
}

QList<AppViewModel *> AppViewModelPeers::peersOf(const AppViewModel *viewModel) const
{
    QList<AppViewModel *> peers = liveViewModels();
    peers.removeAll(viewModel);
    return peers;
}

QList<PeerWindow> AppViewModelPeers::peerWindowsOf(const QObject *viewModel) const
{
    QList<PeerWindow> peers;
    for (AppViewModel *peer : liveViewModels()) {
        if (peer != viewModel)
            peers.append(peer->peerWindow());
    }
    return peers;
}

void AppViewModelPeers::updateHeartbeat()
{
    const QList<AppViewModel *> live = liveViewModels();
    if (live.size() < 2) {
        m_heartbeat.cancel();
        m_heartbeat = {};
        return;
    }
    if (m_heartbeat.isActive())
        return;
    // The windows of one process share one clock.
    m_heartbeat = live.first()->services().clock->repeating(tickInterval, this, [this] { tick(); });
}

void AppViewModelPeers::tick()
{
    pruneDeadBoxes();
    const QList<AppViewModel *> live = liveViewModels();
    if (live.size() < 2) {
        m_heartbeat.cancel();
        m_heartbeat = {};
        return;
    }
    for (AppViewModel *viewModel : live) {
        // A window closed by the work of another one in this tick is skipped.
        if (m_boxes.contains(viewModel))
            viewModel->windowPeers().syncPeerRunObservations();
    }
}

void AppViewModelPeers::requestNewWindow()
{
    Q_EMIT newWindowRequested();
}
