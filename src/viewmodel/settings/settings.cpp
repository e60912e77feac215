#include "viewmodel/settings/settings.h"

#include "agents/claude/claude_run_options.h"
#include "model/selected_model_option.h"
#include "platform/preferences.h"
#include "storage/codex_model_catalog.h"
#include "storage/model_picker_lists.h"
#include "viewmodel/session/session.h"

using namespace Qt::StringLiterals;

Settings::Settings(const Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    m_state.isAutomaticThreadTitlesEnabled.setWithoutObservers(
        Preferences::instance().value(Preferences::automaticThreadTitles));
    installObservers();
}

void Settings::installObservers()
{
    PreferencesState &preferences = m_state;

    preferences.selectedModelID.addObserver([this](const QString &) {
        const QList<ClaudeEffort> supported = selectedModelOption().supportedEfforts;
        if (!supported.isEmpty() && !supported.contains(m_state.selectedEffort.get()))
            m_state.selectedEffort.set(
                supported.contains(ClaudeEffort::Medium) ? ClaudeEffort::Medium : supported.last());
        if (!m_state.isApplyingThreadModelSettings)
            Preferences::instance().set(Preferences::selectedModelID, m_state.selectedModelID.get());
    });

    preferences.selectedEffort.addObserver([this](ClaudeEffort) {
        if (!m_state.isApplyingThreadModelSettings)
            Preferences::instance().set(Preferences::selectedEffort, rawValue(m_state.selectedEffort.get()));
    });

    // The three toggles store on every assignment, also when the value did not change.
    preferences.isKimiReasoningEnabled.addObserver([this](bool) {
        Preferences::instance().set(Preferences::kimiReasoning, m_state.isKimiReasoningEnabled.get());
    });
    preferences.isKimiModalReasoningEnabled.addObserver([this](bool) {
        Preferences::instance().set(Preferences::kimiModalReasoning, m_state.isKimiModalReasoningEnabled.get());
    });
    preferences.isSteerQueueingEnabled.addObserver([this](bool) {
        Preferences::instance().set(Preferences::steerQueueing, m_state.isSteerQueueingEnabled.get());
    });
    preferences.isAutomaticThreadTitlesEnabled.addObserver([this](bool) {
        Preferences::instance().set(Preferences::automaticThreadTitles, m_state.isAutomaticThreadTitlesEnabled.get());
    });

    preferences.selectedPermissionMode.addObserver([this](ToolPermissionMode previous) {
        if (previous != ToolPermissionMode::Plan)
            m_state.lastSelectedNonPlanPermissionMode = previous;
        Preferences::instance().set(Preferences::permissionMode, rawValue(m_state.selectedPermissionMode.get()));
    });

    preferences.threadVisibilityMaxAgeDays.addObserver([this](int previous) {
        observeVisibilityLimit(m_state.threadVisibilityMaxAgeDays, Preferences::threadMaxAgeDays, previous);
    });
    preferences.threadVisibilityMaxPrimaryThreads.addObserver([this](int previous) {
        observeVisibilityLimit(
            m_state.threadVisibilityMaxPrimaryThreads, Preferences::threadMaxPrimaryThreads, previous);
    });
}

void Settings::observeVisibilityLimit(Published<int> &limit, const IntegerPreference &preference, int previous)
{
    const int value = limit.get();
    const int clamped = std::max(value, 0);
    if (clamped != value) {
        // The clamped value is stored without this observer; it then runs once more, as if the
        // unclamped value had been the previous one.
        limit.setWithoutObservers(clamped);
        observeVisibilityLimit(limit, preference, value);
        return;
    }
    Preferences::instance().set(preference, value);
    if (previous != value)
        Q_EMIT threadVisibilityChanged();
}

void Settings::selectModel(const QString &modelID)
{
    m_state.isModelChosenByUser = false;
    m_state.selectedModelID.set(modelID);
}

void Settings::chooseModel(const QString &modelID)
{
    selectModel(modelID);
    m_state.isModelChosenByUser = true;
}

void Settings::forgetModelChoice()
{
    m_state.isModelChosenByUser = false;
}

void Settings::selectEffort(ClaudeEffort effort)
{
    m_state.selectedEffort.set(effort);
}

void Settings::setKimiReasoningEnabled(bool enabled)
{
    m_state.isKimiReasoningEnabled.set(enabled);
}

void Settings::setKimiModalReasoningEnabled(bool enabled)
{
    m_state.isKimiModalReasoningEnabled.set(enabled);
}

bool Settings::isSelectedModelReasoningEnabled() const
{
    return providerForModelID(selectedModelOption().id) == AIProvider::KimiModal
        ? m_state.isKimiModalReasoningEnabled.get()
        : m_state.isKimiReasoningEnabled.get();
}

void Settings::setSelectedModelReasoningEnabled(bool enabled)
{
    if (providerForModelID(selectedModelOption().id) == AIProvider::KimiModal)
        m_state.isKimiModalReasoningEnabled.set(enabled);
    else
        m_state.isKimiReasoningEnabled.set(enabled);
}

void Settings::setSteerQueueingEnabled(bool enabled)
{
    m_state.isSteerQueueingEnabled.set(enabled);
}

void Settings::setAutomaticThreadTitlesEnabled(bool enabled)
{
    m_state.isAutomaticThreadTitlesEnabled.set(enabled);
}

void Settings::setThreadVisibilityMaxAgeDays(int days)
{
    m_state.threadVisibilityMaxAgeDays.set(days);
}

void Settings::setThreadVisibilityMaxPrimaryThreads(int count)
{
    m_state.threadVisibilityMaxPrimaryThreads.set(count);
}

void Settings::setPermissionMode(ToolPermissionMode mode)
{
    m_state.selectedPermissionMode.set(mode);
}

void Settings::togglePlanMode()
{
    m_state.selectedPermissionMode.set(m_state.selectedPermissionMode.get() == ToolPermissionMode::Plan
            ? m_state.lastSelectedNonPlanPermissionMode
            : ToolPermissionMode::Plan);
}

std::optional<QString> Settings::unavailableModeText(ToolPermissionMode mode) const
{
    if (usesCodexCLI(providerForModelID(selectedModelOption().id)))
        return std::nullopt;
    return ClaudeCLIService::unavailableModeText(mode);
}

void Settings::selectApprovalMode(ToolPermissionMode mode)
{
    if (const std::optional<QString> refused = unavailableModeText(mode)) {
        Q_EMIT approvalModeRefused(*refused);
        return;
    }
    m_state.selectedPermissionMode.set(mode);
    m_state.lastSelectedNonPlanPermissionMode = mode;
}

ToolPermissionMode Settings::nonPlanPermissionMode() const
{
    return m_state.selectedPermissionMode.get() == ToolPermissionMode::Plan ? m_state.lastSelectedNonPlanPermissionMode
                                                                            : m_state.selectedPermissionMode.get();
}

const ClaudeModelOption &Settings::selectedModelOption() const
{
    return ::selectedModelOption(m_state.availableModels.get(), m_state.selectedModelID.get());
}

std::optional<ClaudeModelOption> Settings::modelForThread(const QString &threadID, AIProvider provider) const
{
    const QList<ClaudeModelOption> &available = m_state.availableModels.get();
    const auto offered = [&](const ClaudeModelOption &model) {
        return providerForModelID(model.id) == provider && isModelAvailable(model.id);
    };
    if (const std::optional<ThreadModelSettings> stored = ThreadModelSettingsStore::threadModelSettings(threadID)) {
        for (const ClaudeModelOption &model : available) {
            if (model.id == stored->modelID && offered(model))
                return model;
        }
    }
    for (const ClaudeModelOption &model : available) {
        if (offered(model))
            return model;
    }
    return std::nullopt;
}

bool Settings::isModelAvailable(const QString &modelID) const
{
    const SessionState &session = m_session.state();
    switch (providerForModelID(modelID)) {
    case AIProvider::KimiModal:
        return session.isKimiModalConnected.get();
    case AIProvider::Kimi:
        return session.isKimiConnected.get();
    case AIProvider::Codex:
        return session.isCodexConnected.get()
            && std::ranges::any_of(
                m_state.availableModels.get(), [&](const ClaudeModelOption &model) { return model.id == modelID; });
    case AIProvider::Claude:
        break;
    }
    return true;
}

QList<ClaudeModelOption> Settings::mergedAvailableModels() const
{
    const SessionState &session = m_session.state();
    QList<ClaudeModelOption> merged = m_state.claudeModels;
    if (session.isKimiConnected.get())
        merged += kimiModelCatalog();
    if (session.isKimiModalConnected.get())
        merged += kimiModalModelCatalog();
    if (session.isCodexConnected.get())
        merged += m_state.codexModels.isEmpty() ? codexModelCatalog() : m_state.codexModels;
    QSet<QString> seen;
    merged.removeIf([&](const ClaudeModelOption &model) {
        if (seen.contains(model.id))
            return true;
        seen.insert(model.id);
        return false;
    });
    return merged;
}

void Settings::refreshAvailableModels()
{
    m_state.availableModels.set(mergedAvailableModels());
}

void Settings::setClaudeModels(const QList<ClaudeModelOption> &models)
{
    m_state.claudeModels = models.isEmpty() ? claudeModelCatalog() : models;
    refreshAvailableModels();
}

void Settings::setCodexModels(const QList<ClaudeModelOption> &models)
{
    m_state.codexModels = models;
}

void Settings::removeAvailableModels(const std::function<bool(const ClaudeModelOption &)> &gone)
{
    m_state.availableModels.modify([&](QList<ClaudeModelOption> &available) { available.removeIf(gone); });
}

void Settings::selectFirstAlternativeModel(AIProvider provider, const QSet<AIProvider> &providersNeedingAuth)
{
    if (providerForModelID(m_state.selectedModelID.get()) != provider)
        return;
    for (const ClaudeModelOption &model : m_state.availableModels.get()) {
        const AIProvider modelProvider = providerForModelID(model.id);
        if (modelProvider == provider || providersNeedingAuth.contains(modelProvider))
            continue;
        selectModel(model.id);
        return;
    }
}

void Settings::restoreStoredSettings()
{
    if (Preferences::instance().isStored(Preferences::permissionMode)) {
        const QString text = Preferences::instance().value(Preferences::permissionMode);
        const std::optional<ToolPermissionMode> mode = text == "defaultPermissions"_L1
            ? std::optional(ToolPermissionMode::Ask)
            : fromRawValue<ToolPermissionMode>(text);
        if (mode) {
            m_state.selectedPermissionMode.set(*mode);
            if (*mode != ToolPermissionMode::Plan)
                m_state.lastSelectedNonPlanPermissionMode = *mode;
        }
    }
    if (Preferences::instance().isStored(Preferences::steerQueueing))
        m_state.isSteerQueueingEnabled.set(Preferences::instance().value(Preferences::steerQueueing));
    if (const auto days = Preferences::instance().value(Preferences::threadMaxAgeDays))
        m_state.threadVisibilityMaxAgeDays.set(*days);
    if (const auto count = Preferences::instance().value(Preferences::threadMaxPrimaryThreads))
        m_state.threadVisibilityMaxPrimaryThreads.set(*count);
}

void Settings::restoreModelChoice(std::optional<ClaudeEffort> cliEffort)
{
    const SessionState &session = m_session.state();
    // The effort the user chose last, read before the model's observer may adjust and store it.
    const QString storedEffort = Preferences::instance().value(Preferences::selectedEffort);

    const QString storedModel = Preferences::instance().value(Preferences::selectedModelID);
    if (!storedModel.isEmpty()) {
        // Codex is not checked yet; a stored Codex model comes back with the Codex check.
        bool accepted = false;
        switch (providerForModelID(storedModel)) {
        case AIProvider::Claude:
            accepted = true;
            break;
        case AIProvider::Kimi:
            accepted = session.isKimiConnected.get();
            break;
        case AIProvider::KimiModal:
            accepted = session.isKimiModalConnected.get();
            break;
        case AIProvider::Codex:
            accepted = session.isCodexConnected.get();
            break;
        }
        if (accepted)
            m_state.selectedModelID.set(storedModel);
    }

    if (Preferences::instance().isStored(Preferences::kimiReasoning))
        m_state.isKimiReasoningEnabled.set(Preferences::instance().value(Preferences::kimiReasoning));
    if (Preferences::instance().isStored(Preferences::kimiModalReasoning))
        m_state.isKimiModalReasoningEnabled.set(Preferences::instance().value(Preferences::kimiModalReasoning));

    m_state.selectedEffort.set(cliEffort.value_or(ClaudeEffort::Medium));
    const QList<ClaudeEffort> supported = selectedModelOption().supportedEfforts;
    if (const auto effort = fromRawValue<ClaudeEffort>(storedEffort);
        effort && !supported.isEmpty() && supported.contains(*effort))
        m_state.selectedEffort.set(*effort);
    if (!supported.isEmpty() && !supported.contains(m_state.selectedEffort.get()))
        m_state.selectedEffort.set(supported.contains(ClaudeEffort::Medium) ? ClaudeEffort::Medium : supported.last());

    m_state.hasLoadedModelPreferences = true;
}

void Settings::applyThreadModelSettings(const QString &threadID)
{
    if (!m_state.hasLoadedModelPreferences || threadID.isEmpty())
        return;
    const std::optional<ThreadModelSettings> stored = ThreadModelSettingsStore::threadModelSettings(threadID);
    if (!stored) {
        recordThreadModelSettings(threadID);
        return;
    }
    m_state.isApplyingThreadModelSettings = true;
    if (stored->modelID != m_state.selectedModelID.get() && isModelAvailable(stored->modelID))
        m_state.selectedModelID.set(stored->modelID);
    if (const auto effort = fromRawValue<ClaudeEffort>(stored->effort);
        effort && *effort != m_state.selectedEffort.get()) {
        const QList<ClaudeEffort> supported = selectedModelOption().supportedEfforts;
        if (!supported.isEmpty() && !supported.contains(*effort)) {
            m_state.isApplyingThreadModelSettings = false;
            return;
        }
        m_state.selectedEffort.set(*effort);
    }
    m_state.isApplyingThreadModelSettings = false;
}

void Settings::recordThreadModelSettings(const QString &threadID)
{
    if (!m_state.hasLoadedModelPreferences || m_state.isApplyingThreadModelSettings || threadID.isEmpty())
        return;
    const ThreadModelSettings current{ .modelID = m_state.selectedModelID.get(),
        .effort = rawValue(m_state.selectedEffort.get()) };
    if (ThreadModelSettingsStore::threadModelSettings(threadID) == current)
        return;
    ThreadModelSettingsStore::storeThreadModelSettings(threadID, current);
}

void Settings::recordRecentModel(const QString &modelID)
{
    Preferences &preferences = Preferences::instance();
    preferences.set(Preferences::modelPickerRecents,
        ModelPickerLists::updatedRecents(modelID, preferences.value(Preferences::modelPickerRecents)));
}
