#pragma once

class ComposerController;
class Conversation;
class Settings;
class Threads;

// What the new-chat stage (its project selector) reads of one window and the choices it makes.
// AppViewModel::newChatStageInputs() hands it out; it lives as long as the view model.
struct NewChatStageInputs {
    const Settings &settings;
    const ComposerController &composer;
    Conversation &conversation;
    Threads &threads;
};
