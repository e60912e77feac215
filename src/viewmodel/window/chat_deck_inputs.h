#pragma once

class ComposingContextController;
class Conversation;
class MessageViews;
class RunActivity;
class Session;
class Settings;
class StatusQueries;
class Threads;
class ViewConveniences;

// What the window's chat deck (the deck, the notch pill, the recent-chats panel) reads of one
// window and the operations its cards and buttons start. AppViewModel::chatDeckInputs() hands it
// out; it lives as long as the view model.
struct ChatDeckInputs {
    const Session &session;
    const Settings &settings;
    const StatusQueries &statusQueries;
    ViewConveniences &conveniences;
    const MessageViews &messageViews;
    const ComposingContextController &composingContexts;
    Conversation &conversation;
    Threads &threads;
    RunActivity &activity;
};
