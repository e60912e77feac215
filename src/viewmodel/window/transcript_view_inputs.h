#pragma once

class Clipboard;
class Conversation;
class Messages;
class RunViewQueries;
class Runs;
class Session;
class SubagentController;
class SubagentConversations;
class Threads;

// What the conversation's native views (the transcript page's feed, the run timelines, the
// spawned-subagent lookup) read of one window: the message rows and their `changed` signal, the
// runs, the selected thread, the project path, the thread list's and the subagent files' reloads;
// and the few things they start (a diff prefetch, a subagent's conversation, a status line, a copy
// onto the window's clipboard). The run diffs they show come through the git face (vm.git).
// AppViewModel::transcriptViewInputs() hands it out; it lives as long as the view model.
struct TranscriptViewInputs {
    const Messages &messages;
    const Conversation &conversation;
    const Threads &threads;
    const Runs &runs;
    SubagentController &subagents;
    RunViewQueries &runViewQueries;
    SubagentConversations &subagentConversations;
    Session &session;
    const Clipboard &clipboard;
};
