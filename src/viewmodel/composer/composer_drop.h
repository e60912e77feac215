#pragma once

#include "storage/dropped_file_store.h"

#include <QDateTime>

class QMimeData;

// What the window's drop target asks of a drag for the composer: whether it can be received, and,
// at the drop, the files it gives the composer to attach, an image the drag carries written into a
// drops folder (DroppedFileStore). GUI thread; no state.
namespace ComposerDrop {

using ReceivedDrop = DroppedFileStore::ReceivedDrop;

// Whether the drag names existing local files or carries image data of a known format.
inline bool canAccept(const QMimeData *mimeData)
{
    return DroppedFileStore::canAcceptDrop(mimeData);
}

// The drop's files to attach and a sentence for each that could not be taken; `now` names an image
// the drag gives no name for.
inline ReceivedDrop receive(const QMimeData *mimeData, const QDateTime &now)
{
    return DroppedFileStore::receiveDroppedFiles(mimeData, now);
}

} // namespace ComposerDrop
