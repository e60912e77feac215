#pragma once

#include "model/agent_run_record.h"

#include <QUuid>

#include <optional>

class Conversation;
class RunActivity;
class Messages;
class QObject;
struct RunTableState;
struct Services;

// How a streaming run reaches the conversation on screen without flooding it:
// - renders of one run are at least 0.1 s apart: a request inside that window becomes one delayed
//   render at its end, and forced requests (the run's shape changed) render at once;
// - a render replaces the run's card message in place (the list's one row), never the list;
// - one heartbeat per window ticks every 1.2 s while a record is running and shows "thinking" on a
//   run that has been silent for 1.8 s;
// - the streaming-state teardown closes the run's event buffer, cancels its pending render and save
//   and drops its streaming state.
// Part of the Runs feature (runs.h), which builds it over its run table. GUI thread; every delay
// goes through the window's Clock.
class RunRenderController
{
public:
    RunRenderController(RunTableState &state, Conversation &conversation, const RunActivity &activity,
        Messages &messages, const Services &services, QObject *window);

    void renderAgentRun(const QUuid &runID, const std::optional<QUuid> &composingContextID, bool force);

    // Puts the record into the conversation on screen (and the composing context's list), replacing
    // the run's card message in place; a record whose card is hidden takes the card out.
    void applyAgentRunRecord(const AgentRunRecord &record, const std::optional<QUuid> &composingContextID, bool live);

    // A finished run's user message and card into the lists of its thread and new chat that are not
    // on screen.
    void mergeRunMessagesIntoCaches(
        const AgentRunRecord &record, const QUuid &runID, const std::optional<QUuid> &composingContextID);

    // Starts the heartbeat when a record is running and none beats yet; stops it when none runs.
    void startAgentRunHeartbeatIfNeeded();
    void agentRunHeartbeatTick();

    // The streaming-state teardown of one run.
    void clearAgentRunStreamingState(const QUuid &runID);
    // Closes every run's event buffer, dropping what is pending (the window goes away).
    void closeStreamingEventBuffers();

private:
    void renderNow(const QUuid &runID, const std::optional<QUuid> &composingContextID);

    RunTableState &m_state;
    Conversation &m_conversation;
    const RunActivity &m_activity;
    Messages &m_messages;
    const Services &m_services;
    QObject *m_window;
};
