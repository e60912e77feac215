#pragma once

#include "viewmodel/lookups/other_windows.h"

class QObject;

// The other windows of the process as the window registry (AppViewModelPeers) lists them, for
// the window whose view model is `window`.
class RegisteredWindows final : public OtherWindows
{
public:
    explicit RegisteredWindows(const QObject &window)
        : m_window(window)
    { }

    QList<PeerWindow> list() const override;

private:
    const QObject &m_window;
};
