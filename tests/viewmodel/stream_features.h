#pragma once

// The window's features up to the handling of a run's streamed events: above the composer, the
// titles and the requests' face, built in the window's order (the runs below apply the events,
// save and draw the records; the requests below answer what the events ask). What the requests ask
// of the runs is recorded by `runCommands`; no send, finish or clean-up exists.

#include "composer_features.h"
#include "viewmodel/requests/requests_view_model.h"
#include "viewmodel/services/stream_event_buffer.h"
#include "viewmodel/titles/thread_title_controller.h"

struct StreamFeatures : ComposerFeatures {
    explicit StreamFeatures(Services services)
        : ComposerFeatures(std::move(services))
    { }

    // A new event buffer for a run: its batches reach the runs' streaming-event handler while
    // `window` lives.
    std::shared_ptr<StreamEventBuffer> makeStreamEventBuffer(const QUuid &runID) { return runs.makeEventBuffer(runID); }

    ThreadTitleController titles{ session, settings, threads, features.services, metadata, &window };
    RequestsViewModel requestsFace{ requests, settings, activity, nullptr };
};
