#pragma once

#include "viewmodel/lookups/peer_window.h"

#include <QList>

// The other live windows of the process, as one window sees them, in the order they registered.
// The window registry answers for a real window (RegisteredWindows); a test of one window's
// features can answer with none or with windows of its own. GUI thread.
class OtherWindows
{
public:
    virtual QList<PeerWindow> list() const = 0;

protected:
    ~OtherWindows() = default;
};
