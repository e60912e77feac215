#pragma once

#include "model/claude_model_option.h"

#include <QString>

template <typename T> class Published;

struct WindowOperations;
struct WindowState;

// The observers that keep the user's choices in the user defaults (model, effort, reasoning
// toggles, permission mode, steer queueing, visibility limits, the chosen project), keep the
// model and effort consistent, remember the model and effort of each thread and bring them back
// when the thread is selected again, and rebuild the plan-run visibility cache after structural
// changes of the conversation. Installed on the state at construction; no state of its own.
class SettingsController
{
public:
    SettingsController(WindowState &state, WindowOperations &operations);

    // Brings back the selected thread's stored model and effort (once start-up restored them).
    void applyThreadModelSettings();
    // Stores the current model and effort for the selected thread.
    void recordThreadModelSettings();

    // The available model of the selected id, else the first available, else the default.
    const ClaudeModelOption &selectedModelOption() const;
    // Whether a model id may be selected now: Kimi routes by their connection, Codex ids only while
    // Codex is connected and the id is listed, every other id always.
    bool isModelAvailable(const QString &modelID) const;

    // The user-defaults keys this controller writes.
    static constexpr QLatin1StringView selectedModelIDKey{ "tarnwick.selectedModelID" };
    static constexpr QLatin1StringView selectedEffortKey{ "tarnwick.selectedEffort" };
    static constexpr QLatin1StringView permissionModeKey{ "tarnwick.permissionMode" };
    static constexpr QLatin1StringView kimiReasoningKey{ "tarnwick.kimi.reasoningEnabled" };
    static constexpr QLatin1StringView kimiModalReasoningKey{ "tarnwick.kimiModal.reasoningEnabled" };
    static constexpr QLatin1StringView steerQueueingKey{ "tarnwick.steerQueueingEnabled" };
    static constexpr QLatin1StringView maxAgeDaysKey{ "tarnwick.threadVisibility.maxAgeDays" };
    static constexpr QLatin1StringView maxPrimaryThreadsKey{ "tarnwick.threadVisibility.maxPrimaryThreads" };
    static constexpr QLatin1StringView lastActiveProjectPathKey{ "lastActiveProjectPath" };

private:
    void installObservers();
    void observeVisibilityLimit(Published<int> &limit, QLatin1StringView key, int previous);

    WindowState &m_state;
    WindowOperations &m_operations;
};
