#pragma once

class Conversation;
class MessageViews;
class Messages;
class PeerRunControl;
class QObject;
class Requests;
class RunActivity;
class Runs;
class Threads;

// Another window of the process as this window's features see it: its conversation, its rows, its
// run activity, its runs, its requests, its message views and its thread list, read only; `window`
// is what it lets others ask of its runs (stop one, answer a prompt). `object` is the same window,
// to be held weakly (a QPointer) by whoever keeps it past the call.
struct PeerWindow {
    PeerRunControl *window = nullptr;
    QObject *object = nullptr;
    const Conversation *conversation = nullptr;
    const Messages *messages = nullptr;
    const RunActivity *activity = nullptr;
    const Runs *runs = nullptr;
    const Requests *requests = nullptr;
    const MessageViews *views = nullptr;
    const Threads *threads = nullptr;
};
