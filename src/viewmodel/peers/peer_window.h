#pragma once

class AppViewModel;
class MessageViews;
class QObject;
class Threads;
struct WindowState;

// Another window of the process as this window's features see it: its state, its message views
// and its thread list, read only. `window` is only handed on, to the callers that ask that window
// to act on a run of its own; nothing here reaches into it. `object` is the same window, to be held
// weakly (a QPointer) by whoever keeps it past the call.
struct PeerWindow {
    AppViewModel *window = nullptr;
    QObject *object = nullptr;
    const WindowState *state = nullptr;
    const MessageViews *views = nullptr;
    const Threads *threads = nullptr;
};
