#pragma once

#include "model/thread_metadata.h"

#include <QObject>
#include <QString>

#include <memory>

// The thread metadata every window of the process works on: one store in memory per file, so that
// a change one window makes is part of every later save by any window, and a window that opens
// later starts from what the others hold rather than from a file that may not have caught up yet.
// GUI thread only.
class SharedThreadMetadata : public QObject
{
    Q_OBJECT

public:
    // The store of the file; the same object while any window holds it. An empty key gives a store
    // of its own.
    static std::shared_ptr<SharedThreadMetadata> forFile(const QString &fileKey);

    ThreadMetadataStore store;
    // Whether the file was read into the store (by the first window that loaded it).
    bool isLoaded = false;

    // A window changed the store; `source` is that window's ThreadMetadata. A change made while the
    // windows follow one is not announced again (they see it in the store they already follow), so
    // two windows never answer each other's saves in turn.
    void announceChange(const QObject *source);

Q_SIGNALS:
    void changed(const QObject *source);

private:
    bool m_isAnnouncing = false;
};
