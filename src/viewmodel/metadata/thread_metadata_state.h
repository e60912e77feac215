#pragma once

#include "model/thread_metadata.h"
#include "viewmodel/base/published.h"

#include <QSet>
#include <QString>

// What the application knows about threads beyond the transcripts (thread-metadata.json), and the
// Gauntlet flag of every composer context.
struct ThreadMetadataState {
    // Mirrored in thread-metadata.json: every change is followed by a save of the whole store.
    ThreadMetadataStore threadMetadata;
    // Composer context keys ("thread:<id>", "draft:<UUID>") whose composer is in Gauntlet mode.
    Published<QSet<QString>> gauntletEnabledContextKeys;
};
