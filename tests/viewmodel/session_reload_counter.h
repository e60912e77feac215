#pragma once

#include "viewmodel/session/session.h"

#include <QStringList>

#include <memory>

// The session-list reloads of a window's session that started (the session turned to refreshing), and every
// status line the window showed meanwhile: what the sign-in said stays visible there after a
// reload's own texts replaced it.
struct SessionReloads {
    int count = 0;
    QStringList statusesShown;
};

inline std::shared_ptr<SessionReloads> countSessionReloads(const Session &feature)
{
    auto reloads = std::make_shared<SessionReloads>();
    const SessionState &session = feature.state();
    session.isRefreshing.addObserver([reloads, &session](const bool &previous) {
        if (!previous && session.isRefreshing.get())
            ++reloads->count;
    });
    session.statusText.addObserver(
        [reloads, &session](const QString &) { reloads->statusesShown.append(session.statusText.get()); });
    return reloads;
}
