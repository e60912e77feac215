#include "viewmodel/settings/settings_controller.h"

#include "model/ai_provider.h"
#include "platform/user_defaults.h"
#include "storage/thread_model_settings.h"
#include "viewmodel/window/window_operations.h"
#include "viewmodel/window/window_state.h"

using namespace Qt::StringLiterals;

SettingsController::SettingsController(WindowState &state, WindowOperations &operations)
    : m_state(state)
    , m_operations(operations)
{
    installObservers();
}

void SettingsController::installObservers()
{
    PreferencesState &preferences = m_state.preferences;

    m_state.conversation.selectedThreadID.addObserver([this](const std::optional<QString> &previous) {
        if (m_state.conversation.selectedThreadID.get() != previous)
            applyThreadModelSettings();
    });

    preferences.selectedModelID.addObserver([this](const QString &) {
        PreferencesState &preferences = m_state.preferences;
        const QList<ClaudeEffort> supported = selectedModelOption().supportedEfforts;
        if (!supported.isEmpty() && !supported.contains(preferences.selectedEffort.get()))
            preferences.selectedEffort.set(
                supported.contains(ClaudeEffort::Medium) ? ClaudeEffort::Medium : supported.last());
        if (!preferences.isApplyingThreadModelSettings)
            UserDefaults::setValue(selectedModelIDKey, preferences.selectedModelID.get());
        recordThreadModelSettings();
    });

    preferences.selectedEffort.addObserver([this](ClaudeEffort) {
        if (!m_state.preferences.isApplyingThreadModelSettings)
            UserDefaults::setValue(selectedEffortKey, rawValue(m_state.preferences.selectedEffort.get()));
        recordThreadModelSettings();
    });

    // The three toggles store on every assignment, also when the value did not change.
    preferences.isKimiReasoningEnabled.addObserver(
        [this](bool) { UserDefaults::setValue(kimiReasoningKey, m_state.preferences.isKimiReasoningEnabled.get()); });
    preferences.isKimiModalReasoningEnabled.addObserver([this](bool) {
        UserDefaults::setValue(kimiModalReasoningKey, m_state.preferences.isKimiModalReasoningEnabled.get());
    });
    preferences.isSteerQueueingEnabled.addObserver(
        [this](bool) { UserDefaults::setValue(steerQueueingKey, m_state.preferences.isSteerQueueingEnabled.get()); });

    preferences.selectedPermissionMode.addObserver([this](ToolPermissionMode previous) {
        if (previous != ToolPermissionMode::Plan)
            m_state.preferences.lastSelectedNonPlanPermissionMode = previous;
        UserDefaults::setValue(permissionModeKey, rawValue(m_state.preferences.selectedPermissionMode.get()));
    });

    m_state.sidebar.threadVisibilityMaxAgeDays.addObserver([this](int previous) {
        observeVisibilityLimit(m_state.sidebar.threadVisibilityMaxAgeDays, maxAgeDaysKey, previous);
    });
    m_state.sidebar.threadVisibilityMaxPrimaryThreads.addObserver([this](int previous) {
        observeVisibilityLimit(m_state.sidebar.threadVisibilityMaxPrimaryThreads, maxPrimaryThreadsKey, previous);
    });

    m_state.sidebar.activeFolderProjectPath.addObserver([this](const std::optional<QString> &previous) {
        const std::optional<QString> &path = m_state.sidebar.activeFolderProjectPath.get();
        if (path && previous != path)
            UserDefaults::setValue(lastActiveProjectPathKey, *path);
    });

    m_state.conversation.messages.addObserver([this](const QList<ChatMessage> &) {
        ConversationState &conversation = m_state.conversation;
        const MessageMutationMode mode
            = std::exchange(conversation.messageMutationMode, MessageMutationMode::Structural);
        if (mode == MessageMutationMode::StreamingDelta)
            return;
        conversation.planRunVisibilityCache = buildPlanRunVisibilityCache(conversation.messages.get());
    });
}

void SettingsController::observeVisibilityLimit(Published<int> &limit, QLatin1StringView key, int previous)
{
    const int value = limit.get();
    const int clamped = std::max(value, 0);
    if (clamped != value) {
        // The clamped value is stored without this observer; it then runs once more, as if the
        // unclamped value had been the previous one.
        limit.setWithoutObservers(clamped);
        observeVisibilityLimit(limit, key, value);
        return;
    }
    UserDefaults::setValue(key, value);
    if (m_state.session.initialized && previous != value)
        WindowOperations::call(m_operations.reloadSessions);
}

void SettingsController::applyThreadModelSettings()
{
    PreferencesState &preferences = m_state.preferences;
    if (!preferences.hasLoadedModelPreferences)
        return;
    const QString threadID = m_state.conversation.selectedThreadID.get().value_or(QString());
    if (threadID.isEmpty())
        return;
    const std::optional<ThreadModelSettings> stored = ThreadModelSettingsStore::threadModelSettings(threadID);
    if (!stored) {
        recordThreadModelSettings();
        return;
    }
    preferences.isApplyingThreadModelSettings = true;
    if (stored->modelID != preferences.selectedModelID.get() && isModelAvailable(stored->modelID))
        preferences.selectedModelID.set(stored->modelID);
    if (const auto effort = fromRawValue<ClaudeEffort>(stored->effort);
        effort && *effort != preferences.selectedEffort.get()) {
        const QList<ClaudeEffort> supported = selectedModelOption().supportedEfforts;
        if (!supported.isEmpty() && !supported.contains(*effort)) {
            preferences.isApplyingThreadModelSettings = false;
            return;
        }
        preferences.selectedEffort.set(*effort);
    }
    preferences.isApplyingThreadModelSettings = false;
}

void SettingsController::recordThreadModelSettings()
{
    const PreferencesState &preferences = m_state.preferences;
    if (!preferences.hasLoadedModelPreferences || preferences.isApplyingThreadModelSettings)
        return;
    const QString threadID = m_state.conversation.selectedThreadID.get().value_or(QString());
    if (threadID.isEmpty())
        return;
    const ThreadModelSettings current{ .modelID = preferences.selectedModelID.get(),
        .effort = rawValue(preferences.selectedEffort.get()) };
    if (ThreadModelSettingsStore::threadModelSettings(threadID) == current)
        return;
    ThreadModelSettingsStore::storeThreadModelSettings(threadID, current);
}

const ClaudeModelOption &SettingsController::selectedModelOption() const
{
    const QList<ClaudeModelOption> &models = m_state.preferences.availableModels.get();
    const QString &selected = m_state.preferences.selectedModelID.get();
    for (const ClaudeModelOption &model : models) {
        if (model.id == selected)
            return model;
    }
    if (!models.isEmpty())
        return models.first();
    return defaultModelOption();
}

bool SettingsController::isModelAvailable(const QString &modelID) const
{
    switch (providerForModelID(modelID)) {
    case AIProvider::KimiModal:
        return m_state.session.isKimiModalConnected.get();
    case AIProvider::Kimi:
        return m_state.session.isKimiConnected.get();
    case AIProvider::Codex:
        return m_state.session.isCodexConnected.get()
            && std::ranges::any_of(m_state.preferences.availableModels.get(),
                [&](const ClaudeModelOption &model) { return model.id == modelID; });
    case AIProvider::Claude:
        break;
    }
    return true;
}
