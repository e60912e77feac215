#include "viewmodel/window/registered_windows.h"

#include "viewmodel/window/app_view_model_peers.h"

QList<PeerWindow> RegisteredWindows::list() const
{
    return AppViewModelPeers::shared().peerWindowsOf(&m_window);
}
