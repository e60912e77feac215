#pragma once

// The window's features up to the handler of a run's streamed events: above the composer, the
// titles, the plan requests and the requests' face, the run-record saves and the streaming-event
// handler, built in the window's order. What the requests ask of the runs is recorded by
// `runCommands`; no send, finish or clean-up exists.

#include "composer_features.h"
#include "viewmodel/requests/plan_request_controller.h"
#include "viewmodel/requests/requests_view_model.h"
#include "viewmodel/run_views/run_edit_tracker.h"
#include "viewmodel/run_views/run_persistence_controller.h"
#include "viewmodel/runs/stream_event_handler.h"
#include "viewmodel/services/stream_event_buffer.h"
#include "viewmodel/titles/thread_title_controller.h"

struct StreamFeatures : ComposerFeatures {
    explicit StreamFeatures(Services services)
        : ComposerFeatures(std::move(services))
    { }

    // A new event buffer for a run: its batches reach the streaming-event handler while `window`
    // lives.
    std::shared_ptr<StreamEventBuffer> makeStreamEventBuffer(const QUuid &runID)
    {
        return StreamEventBuffer::create(runID, &window, *features.services.clock,
            [this](const QUuid &id, const QList<StreamEventBuffer::Entry> &batch) { stream.handleBatch(id, batch); });
    }

    ThreadTitleController titles{ state, threads, features.services, metadata, &window };
    RunEditTracker edits{ state };
    RunPersistenceController persistence{ state, features.services, &window };
    PlanRequestController plans{ state, conversation, activity, messages, session, features.services, runCommands,
        context, followUps, settings, render, conversation.messageCache(), &window };
    RequestsViewModel requestsFace{ state, permissions, plans, nullptr };
    StreamEventHandler stream{ state, conversation, activity, features.services, permissions, plans, sourceControl,
        edits, persistence, render, metadata };
};
