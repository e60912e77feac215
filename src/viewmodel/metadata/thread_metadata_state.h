#pragma once

#include "model/thread_metadata.h"
#include "viewmodel/base/published.h"
#include "viewmodel/metadata/shared_thread_metadata.h"

#include <QSet>
#include <QString>

#include <memory>

// What the application knows about threads beyond the transcripts (thread-metadata.json), and the
// Gauntlet flag of every composer context.
struct ThreadMetadataState {
    explicit ThreadMetadataState(std::shared_ptr<SharedThreadMetadata> sharedStore)
        : shared(std::move(sharedStore))
        , threadMetadata(shared->store)
    { }

    // The store of the process's windows (one per file).
    std::shared_ptr<SharedThreadMetadata> shared;
    // Mirrored in thread-metadata.json: every change is followed by a save of the whole store.
    ThreadMetadataStore &threadMetadata;
    // Composer context keys ("thread:<id>", "draft:<UUID>") whose composer is in Gauntlet mode.
    Published<QSet<QString>> gauntletEnabledContextKeys;
};
