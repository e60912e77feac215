#include "viewmodel/composer/model_selection.h"

#include "model/reasoning_halo.h"
#include "model/selected_model_option.h"
#include "platform/preferences.h"
#include "viewmodel/composer/model_selector_rules.h"
#include "viewmodel/composer/model_wheel_picker_rules.h"
#include "viewmodel/composer/model_wheel_picker_state.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

ModelSelection::ModelSelection(QObject *parent)
    : QObject(parent)
{
    // Every derived text follows the selected option, which follows the list and the id.
    connect(this, &ModelSelection::availableModelsChanged, this, &ModelSelection::choiceChanged);
    connect(this, &ModelSelection::selectedModelIDChanged, this, &ModelSelection::choiceChanged);
    readShowsGauntletLoop();
    Preferences::instance().observe(Preferences::gauntletLoop, this, [this] { readShowsGauntletLoop(); });
    m_wheelPicker = new ModelWheelPickerState(this);
    m_wheelPicker->setSelection(this);
    m_wheelPicker->rememberFocusedModel();
}

void ModelSelection::readShowsGauntletLoop()
{
    const bool shows = Preferences::instance().value(Preferences::gauntletLoop);
    if (shows == m_showsGauntletLoop)
        return;
    m_showsGauntletLoop = shows;
    Q_EMIT showsGauntletLoopChanged();
}

void ModelSelection::setAvailableModels(const QList<ClaudeModelOption> &models)
{
    if (models == m_models)
        return;
    m_models = models;
    Q_EMIT availableModelsChanged();
}

QVariantList ModelSelection::availableModelEntries() const
{
    QVariantList entries;
    for (const ClaudeModelOption &model : m_models) {
        QStringList efforts;
        for (const ClaudeEffort effort : model.supportedEfforts)
            efforts.append(rawValue(effort));
        entries.append(QVariantMap{ { u"id"_s, model.id }, { u"label"_s, model.label }, { u"detail"_s, model.detail },
            { u"isRecommended"_s, model.isRecommended }, { u"supportedEfforts"_s, efforts } });
    }
    return entries;
}

void ModelSelection::setAvailableModelEntries(const QVariantList &entries)
{
    QList<ClaudeModelOption> models;
    for (const QVariant &entry : entries) {
        const QVariantMap map = entry.toMap();
        ClaudeModelOption model;
        model.id = map.value(u"id"_s).toString();
        if (model.id.isEmpty())
            continue;
        model.label = map.value(u"label"_s).toString();
        model.detail = map.value(u"detail"_s).toString();
        model.cliArgument = model.id;
        model.isRecommended = map.value(u"isRecommended"_s).toBool();
        for (const QString &name : map.value(u"supportedEfforts"_s).toStringList()) {
            if (const auto effort = fromRawValue<ClaudeEffort>(name))
                model.supportedEfforts.append(*effort);
        }
        models.append(model);
    }
    setAvailableModels(models);
}

void ModelSelection::setSelectedModelID(const QString &modelID)
{
    if (modelID == m_selectedModelID)
        return;
    m_selectedModelID = modelID;
    Q_EMIT selectedModelIDChanged();
}

void ModelSelection::setSelectedEffort(ClaudeEffort effort)
{
    if (effort == m_effort)
        return;
    m_effort = effort;
    Q_EMIT choiceChanged();
}

QString ModelSelection::selectedEffortName() const
{
    return rawValue(m_effort);
}

void ModelSelection::setSelectedEffortName(const QString &name)
{
    if (const auto effort = fromRawValue<ClaudeEffort>(name))
        setSelectedEffort(*effort);
}

void ModelSelection::setReasoningEnabled(bool enabled)
{
    if (enabled == m_reasoningEnabled)
        return;
    m_reasoningEnabled = enabled;
    Q_EMIT choiceChanged();
}

void ModelSelection::setGauntletActive(bool active)
{
    if (active == m_gauntletActive)
        return;
    m_gauntletActive = active;
    Q_EMIT choiceChanged();
}

void ModelSelection::setProvidersNeedingAuth(const QSet<AIProvider> &providers)
{
    if (providers == m_providersNeedingAuth)
        return;
    m_providersNeedingAuth = providers;
    Q_EMIT providersNeedingAuthChanged();
}

QStringList ModelSelection::providersNeedingAuthNames() const
{
    QStringList names;
    for (const AIProvider provider : allCases<AIProvider>()) {
        if (m_providersNeedingAuth.contains(provider))
            names.append(rawValue(provider));
    }
    return names;
}

void ModelSelection::setProvidersNeedingAuthNames(const QStringList &names)
{
    QSet<AIProvider> providers;
    for (const QString &name : names) {
        if (const auto provider = fromRawValue<AIProvider>(name))
            providers.insert(*provider);
    }
    setProvidersNeedingAuth(providers);
}

void ModelSelection::setCurrentThreadProvider(std::optional<AIProvider> provider)
{
    if (provider == m_currentThreadProvider)
        return;
    m_currentThreadProvider = provider;
    Q_EMIT currentThreadProviderChanged();
}

QString ModelSelection::currentThreadProviderName() const
{
    return m_currentThreadProvider ? rawValue(*m_currentThreadProvider) : QString();
}

void ModelSelection::setCurrentThreadProviderName(const QString &name)
{
    setCurrentThreadProvider(fromRawValue<AIProvider>(name));
}

void ModelSelection::setKimiModalConnected(bool connected)
{
    if (connected == m_kimiModalConnected)
        return;
    m_kimiModalConnected = connected;
    Q_EMIT kimiModalChanged();
}

void ModelSelection::setKimiModalEndpointHost(const QString &host)
{
    if (host == m_kimiModalEndpointHost)
        return;
    m_kimiModalEndpointHost = host;
    Q_EMIT kimiModalChanged();
}

ReasoningChoice ModelSelection::choice() const
{
    return { selectedModelOption(m_models, m_selectedModelID), m_effort, m_reasoningEnabled, m_gauntletActive };
}

AIProvider ModelSelection::selectedProvider() const
{
    return providerForModelID(choice().model.id);
}

QString ModelSelection::selectedProviderName() const
{
    return rawValue(selectedProvider());
}

QString ModelSelection::effortLabel() const
{
    return ModelSelectorRules::effortLabel(choice());
}

QStringList ModelSelection::effortSurfaceLabels() const
{
    return ModelSelectorRules::effortSurface(choice()).labels;
}

int ModelSelection::effortSurfaceIndex() const
{
    return ModelSelectorRules::effortSurface(choice()).selectedIndex;
}

bool ModelSelection::isEffortSurfaceEnabled() const
{
    return ModelSelectorRules::effortSurface(choice()).isEnabled;
}

QString ModelSelection::accessibilityValue() const
{
    return ModelSelectorRules::accessibilityValue(choice());
}

bool ModelSelection::hasHalo() const
{
    return ReasoningHalo::isMaximumTier(choice()).has_value();
}

bool ModelSelection::isMaximumTier() const
{
    return ReasoningHalo::isMaximumTier(choice()).value_or(false);
}

double ModelSelection::haloIntensity() const
{
    return ReasoningHalo::intensity(choice());
}

void ModelSelection::commitModel(const QString &modelID)
{
    if (modelID == m_selectedModelID)
        return;
    Q_EMIT modelPicked(modelID);
    ripple();
}

void ModelSelection::selectEffort(int index)
{
    const ModelSelectorRules::EffortChange change = ModelSelectorRules::effortChange(choice(), index);
    if (change.reasoningEnabled)
        Q_EMIT reasoningEnabledPicked(*change.reasoningEnabled);
    if (change.effort)
        Q_EMIT effortPicked(rawValue(*change.effort));
    if (change.playsRipple())
        ripple();
}

void ModelSelection::requestSignIn(const QString &provider)
{
    if (fromRawValue<AIProvider>(provider))
        Q_EMIT signInRequested(provider);
}

void ModelSelection::submitKimiModalCredentials(const QString &tokenID, const QString &tokenSecret)
{
    Q_EMIT kimiModalCredentialsSubmitted(tokenID, tokenSecret);
}

void ModelSelection::disconnectKimiModal()
{
    Q_EMIT kimiModalDisconnectRequested();
}

void ModelSelection::finishKimiModalSave(const QString &error)
{
    Q_EMIT kimiModalSaveFinished(error);
}

void ModelSelection::launchGauntlet(QPointF screenPoint)
{
    Q_EMIT gauntletLaunchRequested(screenPoint);
}

void ModelSelection::confirmGauntletLaunch()
{
    Q_EMIT gauntletEnabledPicked(true);
    ripple();
}

void ModelSelection::releaseGauntlet()
{
    Q_EMIT gauntletEnabledPicked(false);
    ripple();
}

void ModelSelection::ripple()
{
    ++m_rippleSequence;
    Q_EMIT rippleSequenceChanged();
}
