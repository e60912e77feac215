#pragma once

class Conversation;
class Messages;
class RunActivity;
class Runs;
class Session;
struct Services;

// What every run flow (a run's send, steer, finish and clean-up) works with, handed in by the window
// once for all of them: the run table, the conversation, the runs' activity, the messages, the
// session and the services.
struct RunFlow {
    Runs &runs;
    Conversation &conversation;
    RunActivity &activity;
    Messages &messages;
    Session &session;
    const Services &services;
};

// A flow's view of what it works with: the shared part and the `Context` of what the flow adds, read
// as one (`m_use.runs`, `m_use.requests`).
template <typename Added> struct RunFlowUses : RunFlow, Added { };
