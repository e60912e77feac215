#pragma once

#include "model/ai_provider.h"
#include "model/claude_model_option.h"
#include "storage/thread_model_settings.h"
#include "viewmodel/settings/preferences_state.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class Session;
struct IntegerPreference;

// The user's choices (model, effort, reasoning toggles, permission mode, steer queueing, automatic
// titles, the thread list's limits) and the models the connected routes offer. The only writer of
// PreferencesState: its observers keep each choice in the user defaults and the effort inside what
// the model supports. GUI thread.
class Settings : public QObject
{
    Q_OBJECT

public:
    explicit Settings(const Session &session, QObject *parent = nullptr);

    const PreferencesState &state() const { return m_state; }

    void selectModel(const QString &modelID);
    // The user's pick in the model selector (or the sign-in sheet's offer of another model): selected
    // as selectModel does, and marked as the user's choice for the conversation on screen.
    void chooseModel(const QString &modelID);
    // The conversation on screen changed: a model picked for the one before is no longer a choice
    // made for this one.
    void forgetModelChoice();
    void selectEffort(ClaudeEffort effort);
    void setKimiReasoningEnabled(bool enabled);
    void setKimiModalReasoningEnabled(bool enabled);
    // The reasoning switch of the selected model's route: Kimi K3 Modal's while its model is
    // selected, Kimi Code's otherwise.
    bool isSelectedModelReasoningEnabled() const;
    void setSelectedModelReasoningEnabled(bool enabled);
    void setSteerQueueingEnabled(bool enabled);
    void setAutomaticThreadTitlesEnabled(bool enabled);
    void setThreadVisibilityMaxAgeDays(int days);
    void setThreadVisibilityMaxPrimaryThreads(int count);

    // The permission mode of new runs; a switch away from a mode other than plan remembers it as
    // the one plan mode returns to.
    void setPermissionMode(ToolPermissionMode mode);
    // The composer's plan-mode button: into plan mode, or back to the mode before it.
    void togglePlanMode();
    // The approval-mode menu, the one place the lasting approval mode is chosen: the mode becomes
    // current (leaving plan mode) and is the one plan mode returns to. A mode the selected model's
    // CLI cannot run in here is not taken: approvalModeRefused says why.
    void selectApprovalMode(ToolPermissionMode mode);
    // Why the selected model's CLI cannot run in the mode here; none when it can.
    std::optional<QString> unavailableModeText(ToolPermissionMode mode) const;
    // The mode shown outside plan mode.
    ToolPermissionMode nonPlanPermissionMode() const;

    // The available model of the selected id, else the first available, else the default.
    const ClaudeModelOption &selectedModelOption() const;
    // The model a send into this thread runs with under the provider: the thread's stored model when
    // it is that provider's and available, else the provider's first available model; none while
    // the provider offers no model (Codex signed out).
    std::optional<ClaudeModelOption> modelForThread(const QString &threadID, AIProvider provider) const;
    // Whether a model id may be selected now: Kimi routes by their connection, Codex ids only while
    // Codex is connected and the id is listed, every other id always.
    bool isModelAvailable(const QString &modelID) const;
    // Claude, Kimi Code, Kimi K3 Modal and Codex models of the connected routes, each id once.
    QList<ClaudeModelOption> mergedAvailableModels() const;
    // The model picker's list made again from the connected routes.
    void refreshAvailableModels();
    // What a model discovery found for Claude (none: the built-in catalogue), and the Codex
    // models (none while Codex is not connected); the picker's list follows.
    void setClaudeModels(const QList<ClaudeModelOption> &models);
    void setCodexModels(const QList<ClaudeModelOption> &models);
    // The models of a route that went away leave the picker's list as it is now.
    void removeAvailableModels(const std::function<bool(const ClaudeModelOption &)> &gone);
    // Moves the selection off a provider that lost its sign-in, to the first model of a provider
    // that needs no sign-in.
    void selectFirstAlternativeModel(AIProvider provider, const QSet<AIProvider> &providersNeedingAuth);

    // Start-up, in this order: the permission mode, steer queueing and the list's limits; then,
    // once the routes' credentials are known, the model (a Codex model comes back with the Codex
    // check), the reasoning toggles and the effort (the stored one when the model supports it,
    // else the CLI's own, else medium). From then on per-thread model settings apply.
    void restoreStoredSettings();
    void restoreModelChoice(std::optional<ClaudeEffort> cliEffort);
    bool hasLoadedModelPreferences() const { return m_state.hasLoadedModelPreferences; }

    // The model and effort a thread was last used with (ThreadModelSettingsStore): applied when the
    // thread is shown again, without storing them as the user's choice; recorded when they change
    // while it is shown.
    void applyThreadModelSettings(const QString &threadID);
    void recordThreadModelSettings(const QString &threadID);
    bool isApplyingThreadModelSettings() const { return m_state.isApplyingThreadModelSettings; }

    // The model of a send that shows a user message joins the model picker's recent models.
    void recordRecentModel(const QString &modelID);

Q_SIGNALS:
    // A limit of the thread list changed (the thread list reloads once the window has started).
    void threadVisibilityChanged();
    // The approval mode chosen was not taken; the reason is the sentence the user reads.
    void approvalModeRefused(const QString &reason);

private:
    void installObservers();
    void observeVisibilityLimit(Published<int> &limit, const IntegerPreference &preference, int previous);

    const Session &m_session;
    PreferencesState m_state;
};
