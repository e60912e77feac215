#pragma once

#include "model/model_hash.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

// The sidebar and deck row of a new chat whose agent session does not exist yet. Identified by
// `id` ("pending-" and a UUID).
struct PendingSidebarThread {
    QString id;
    QUuid composingContextID; // the composing context the chat was started from
    QString title;
    QString modelID; // the model chosen for the chat
    QString folderTitle;
    QString projectPath; // absolute
    QDateTime modifiedAt; // sort time of the row

    bool operator==(const PendingSidebarThread &) const = default;
};

inline size_t qHash(const PendingSidebarThread &thread, size_t seed = 0)
{
    return ModelHash::fields(seed, thread.id, thread.composingContextID, thread.title, thread.modelID,
        thread.folderTitle, thread.projectPath, thread.modifiedAt);
}

// Pending sidebar threads: newest `modifiedAt` first, then by id.
bool pendingSidebarThreadPrecedes(const PendingSidebarThread &a, const PendingSidebarThread &b);
