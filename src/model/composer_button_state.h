#pragma once

#include <QString>

// What the composer's circular button and the Enter key do, and how the button looks, decided
// from the state at the moment of the click or key press.
struct ComposerButtonState {
    enum class Action { Send, Steer, Stop };

    struct Inputs {
        bool hasActiveRun = false; // a run works in the conversation on screen
        bool holdsRun = false; // a window holds that run (so there is something to stop)
        bool signedIn = false;
        QString text; // the composer text, tokens included
    };

    // A run works here and the text holds something besides white space: the text steers it.
    bool canSubmit = false;
    bool isDisabled = false;
    QString title; // "Send (Enter)", "Steer response" or "Stop response"
    // The trailing control is the stop button (a run works and there is nothing to steer with).
    bool showsStopButton = false;
    Action buttonAction = Action::Send;
    Action enterAction = Action::Send; // Enter never stops a run

    static ComposerButtonState evaluate(const Inputs &inputs);
    bool operator==(const ComposerButtonState &) const = default;
};
