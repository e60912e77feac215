#pragma once

// The window's features up to the handling of a run's streamed events: above the composer, the
// titles, the plan requests and the requests' face, built in the window's order (the runs below
// apply the events, save and draw the records). What the requests ask of the runs is recorded by
// `runCommands`; no send, finish or clean-up exists.

#include "composer_features.h"
#include "viewmodel/requests/plan_request_controller.h"
#include "viewmodel/requests/requests_view_model.h"
#include "viewmodel/services/stream_event_buffer.h"
#include "viewmodel/titles/thread_title_controller.h"

struct StreamFeatures : ComposerFeatures {
    explicit StreamFeatures(Services services)
        : ComposerFeatures(std::move(services))
    {
        // What the runs' streams ask of the plan requests, as the window connects it.
        QObject::connect(
            &runs, &Runs::planQuestionsAsked, &window, [this](const PlanUserInputRequest &request, const QUuid &runID) {
                plans.handlePlanUserInputRequest(request, runID);
            });
        QObject::connect(&runs, &Runs::planExitRequested, &window,
            [this](const QUuid &runID) { plans.handlePlanExitModeRequest(runID); });
    }

    // A new event buffer for a run: its batches reach the runs' streaming-event handler while
    // `window` lives.
    std::shared_ptr<StreamEventBuffer> makeStreamEventBuffer(const QUuid &runID) { return runs.makeEventBuffer(runID); }

    ThreadTitleController titles{ state, threads, features.services, metadata, &window };
    PlanRequestController plans{ state, conversation, activity, runs, messages, session, features.services, runCommands,
        context, followUps, settings, conversation.messageCache(), &window };
    RequestsViewModel requestsFace{ state, permissions, plans, nullptr };
};
