#include "viewmodel/peers/registered_windows.h"

#include "viewmodel/peers/app_view_model_peers.h"

QList<PeerWindow> RegisteredWindows::list() const
{
    return AppViewModelPeers::shared().peerWindowsOf(&m_window);
}
