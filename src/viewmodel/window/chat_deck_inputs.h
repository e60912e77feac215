#pragma once

class ComposingContextController;
class Conversation;
class MessageViews;
class Messages;
class QObject;
class Requests;
class RunActivity;
class Runs;
class Session;
class Settings;
class StatusQueries;
class Threads;
class WindowPeers;
struct Services;

// What the window's chats (the deck, the notch pill, the recent-chats panel) read of one window
// and the operations their cards and buttons start. AppViewModel::chatDeckInputs() hands it out;
// the references live as long as `window`, the view model.
struct ChatDeckInputs {
    const QObject &window;
    const Services &services;
    const Session &session;
    const Settings &settings;
    const Messages &messages;
    const Runs &runs;
    const Requests &requests;
    const WindowPeers &peers;
    const StatusQueries &statusQueries;
    const MessageViews &messageViews;
    const ComposingContextController &composingContexts;
    Conversation &conversation;
    Threads &threads;
    RunActivity &activity;
};
