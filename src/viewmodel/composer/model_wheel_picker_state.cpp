#include "viewmodel/composer/model_wheel_picker_state.h"

#include "platform/preferences.h"
#include "storage/model_picker_lists.h"
#include "viewmodel/composer/model_wheel_picker_rules.h"

#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace ModelWheelPickerRules;

ModelWheelPickerState::ModelWheelPickerState(QObject *parent)
    : QObject(parent)
{
    readStoredLists();
    Preferences &preferences = Preferences::instance();
    preferences.observe(Preferences::modelPickerFavorites, this, [this] { readStoredLists(); });
    preferences.observe(Preferences::modelPickerRecents, this, [this] { readStoredLists(); });
    connect(this, &ModelWheelPickerState::changed, this, [this] {
        if (const QString identity = modelListIdentity(); identity != m_listedIdentity) {
            m_listedIdentity = identity;
            Q_EMIT modelListChanged();
        }
    });
}

void ModelWheelPickerState::setSelection(ModelSelection *selection)
{
    if (selection == m_selection)
        return;
    if (m_selection)
        m_selection->disconnect(this);
    m_selection = selection;
    if (m_selection) {
        connect(
            m_selection, &ModelSelection::selectedModelIDChanged, this, &ModelWheelPickerState::followSelectedModel);
        connect(m_selection, &ModelSelection::availableModelsChanged, this, &ModelWheelPickerState::changed);
        connect(m_selection, &ModelSelection::providersNeedingAuthChanged, this, &ModelWheelPickerState::changed);
        connect(m_selection, &ModelSelection::currentThreadProviderChanged, this, &ModelWheelPickerState::changed);
        connect(m_selection, &ModelSelection::kimiModalChanged, this, &ModelWheelPickerState::changed);
        resetFocusToSelection();
    }
    Q_EMIT changed();
}

void ModelWheelPickerState::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    if (m_expanded) {
        resetFocusToSelection();
        m_sourceTravel = 1;
        Q_EMIT changed();
    }
    Q_EMIT expandedChanged();
}

QList<ModelPickerSource> ModelWheelPickerState::sources() const
{
    if (!m_selection)
        return ModelWheelPickerRules::sources(AIProvider::Claude);
    return ModelWheelPickerRules::sources(m_selection->selectedProvider(), m_selection->isKimiModalConnected());
}

QList<ClaudeModelOption> ModelWheelPickerState::sourceModels(const ModelPickerSource &source) const
{
    if (!m_selection)
        return {};
    return ModelWheelPickerRules::sourceModels(source, m_selection->availableModels(), m_shortlistSnapshot,
        m_selection->selectedProvider(), m_selection->isKimiModalConnected());
}

std::optional<ClaudeModelOption> ModelWheelPickerState::focusedModel() const
{
    if (!m_focusedModelID)
        return std::nullopt;
    for (const ClaudeModelOption &model : sourceModels(m_focusedSource)) {
        if (model.id == *m_focusedModelID)
            return model;
    }
    return std::nullopt;
}

QVariantList ModelWheelPickerState::sourceEntries() const
{
    const QSet<AIProvider> needingAuth = m_selection ? m_selection->providersNeedingAuth() : QSet<AIProvider>();
    QVariantList entries;
    for (const ModelPickerSource &source : sources()) {
        const bool attention = source.provider && needsAttention(*source.provider, sourceModels(source), needingAuth);
        entries.append(QVariantMap{ { u"sourceId"_s, source.id() }, { u"title"_s, source.title() },
            { u"provider"_s, source.provider ? rawValue(*source.provider) : QString() },
            { u"isShortlist"_s, source.isShortlist() }, { u"needsAttention"_s, attention } });
    }
    return entries;
}

int ModelWheelPickerState::focusedSourceIndex() const
{
    return std::max<int>(static_cast<int>(sources().indexOf(m_focusedSource)), 0);
}

QVariantList ModelWheelPickerState::modelEntries() const
{
    QVariantList entries;
    for (const ClaudeModelOption &model : sourceModels(m_focusedSource)) {
        entries.append(QVariantMap{ { u"modelId"_s, model.id }, { u"label"_s, model.label },
            { u"provider"_s, rawValue(providerForModelID(model.id)) },
            { u"inShortlist"_s, m_focusedSource.isShortlist() } });
    }
    return entries;
}

QString ModelWheelPickerState::modelListIdentity() const
{
    QStringList ids;
    for (const ClaudeModelOption &model : sourceModels(m_focusedSource))
        ids.append(model.id);
    return m_focusedSource.id() + u':' + ids.join(u',');
}

int ModelWheelPickerState::focusedIndex() const
{
    if (!m_focusedModelID)
        return 0;
    const QList<ClaudeModelOption> models = sourceModels(m_focusedSource);
    const auto found
        = std::ranges::find_if(models, [&](const ClaudeModelOption &model) { return model.id == *m_focusedModelID; });
    return found == models.end() ? 0 : static_cast<int>(found - models.begin());
}

QString ModelWheelPickerState::focusedModelLabel() const
{
    const auto model = focusedModel();
    return model ? model->label : QString();
}

bool ModelWheelPickerState::isFocusedStarred() const
{
    const auto model = focusedModel();
    return model && ModelPickerLists::parseIDList(m_favoritesRaw).contains(model->id);
}

QString ModelWheelPickerState::emptyText() const
{
    if (!m_focusedSource.provider)
        return u"Star a model to keep it here"_s;
    return emptyProviderPrompt(*m_focusedSource.provider);
}

QString ModelWheelPickerState::footerIdentity() const
{
    return m_focusedSource.id() + u'/' + m_focusedModelID.value_or(QString());
}

QString ModelWheelPickerState::footerSignInProvider() const
{
    const auto model = focusedModel();
    if (!model || !m_selection)
        return {};
    const AIProvider provider = providerForModelID(model->id);
    return m_selection->providersNeedingAuth().contains(provider) ? rawValue(provider) : QString();
}

QString ModelWheelPickerState::footerSignInTitle() const
{
    const auto provider = fromRawValue<AIProvider>(footerSignInProvider());
    return provider ? u"Sign in to use "_s + providerDisplayName(*provider) : QString();
}

QString ModelWheelPickerState::footerCaption() const
{
    const auto model = focusedModel();
    if (!model || !m_selection)
        return u" "_s; // keeps the line's height
    return ModelWheelPickerRules::footerCaption(
        *model, m_focusedSource, isFocusedStarred(), m_selection->currentThreadProvider());
}

void ModelWheelPickerState::selectSourceAt(int index)
{
    const QList<ModelPickerSource> list = sources();
    if (index >= 0 && index < list.size())
        selectSource(list.at(index));
}

void ModelWheelPickerState::focusModelAt(int index)
{
    const QList<ClaudeModelOption> models = sourceModels(m_focusedSource);
    if (index >= 0 && index < models.size())
        focusModel(models.at(index));
}

void ModelWheelPickerState::selectSource(const ModelPickerSource &source)
{
    const ModelPickerSource current = m_focusedSource;
    if (source.isShortlist()) {
        if (current.isShortlist())
            return;
        m_shortlistSnapshot = ModelPickerLists::shortlistIDs(m_favoritesRaw, m_recentsRaw);
    } else if (source == current) {
        return;
    }
    const auto remembered = m_lastModelBySource.constFind(source.id());
    const std::optional<ClaudeModelOption> target = targetModel(sourceModels(source),
        remembered == m_lastModelBySource.cend() ? std::nullopt : std::optional<QString>(*remembered),
        m_selection ? m_selection->selectedModelID() : QString());
    const QList<ModelPickerSource> list = sources();
    const qsizetype newIndex = std::max<qsizetype>(list.indexOf(source), 0);
    const qsizetype oldIndex = std::max<qsizetype>(list.indexOf(current), 0);
    m_sourceTravel = newIndex < oldIndex ? -1 : 1;
    setFocus(source, target ? std::optional<QString>(target->id) : std::nullopt);
    if (target)
        commitIfNeeded(*target);
}

void ModelWheelPickerState::focusModel(const ClaudeModelOption &model)
{
    if (m_focusedModelID != model.id)
        setFocus(m_focusedSource, model.id);
    commitIfNeeded(model);
}

void ModelWheelPickerState::toggleFavorite()
{
    const auto model = focusedModel();
    if (!model)
        return;
    Preferences::instance().set(
        Preferences::modelPickerFavorites, ModelPickerLists::toggledFavorites(model->id, m_favoritesRaw));
    readStoredLists();
}

bool ModelWheelPickerState::handleKey(int key, const QString &text)
{
    if (!m_expanded)
        return false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const QList<ClaudeModelOption> models = sourceModels(m_focusedSource);
        if (models.isEmpty())
            return false;
        const int step = key == Qt::Key_Up ? -1 : 1;
        const int target = std::clamp(focusedIndex() + step, 0, static_cast<int>(models.size()) - 1);
        if (target != focusedIndex())
            focusModel(models.at(target));
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const QList<ModelPickerSource> list = sources();
        const int step = key == Qt::Key_Left ? -1 : 1;
        const int current = focusedSourceIndex();
        const int target = std::clamp(current + step, 0, static_cast<int>(list.size()) - 1);
        if (target != current)
            selectSource(list.at(target));
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT doneRequested();
        return true;
    case Qt::Key_Escape:
        Q_EMIT collapseRequested();
        return true;
    default:
        break;
    }
    if (text == "f"_L1) {
        if (!focusedModel())
            return false;
        toggleFavorite();
        return true;
    }
    return false;
}

void ModelWheelPickerState::resetFocusToSelection()
{
    if (!m_selection)
        return;
    m_focusedSource = ModelPickerSource::of(m_selection->selectedProvider());
    const QString selected = m_selection->selectedModelID();
    m_focusedModelID = selected.isEmpty() ? std::nullopt : std::optional<QString>(selected);
}

void ModelWheelPickerState::commitIfNeeded(const ClaudeModelOption &model)
{
    m_lastModelBySource.insert(m_focusedSource.id(), model.id);
    if (!m_selection || m_selection->selectedModelID() == model.id)
        return;
    if (m_selection->providersNeedingAuth().contains(providerForModelID(model.id)))
        return;
    ++m_commitSequence;
    Q_EMIT commitSequenceChanged();
    Q_EMIT committed(model.id);
}

void ModelWheelPickerState::followSelectedModel()
{
    const QString selected = m_selection->selectedModelID();
    if (m_focusedModelID == selected) {
        Q_EMIT changed(); // the echo of our own commit: only the derived texts change
        return;
    }
    const QList<ClaudeModelOption> &available = m_selection->availableModels();
    const auto found
        = std::ranges::find_if(available, [&](const ClaudeModelOption &model) { return model.id == selected; });
    if (found == available.end()) {
        Q_EMIT changed();
        return;
    }
    const QList<ClaudeModelOption> listed = sourceModels(m_focusedSource);
    const bool isListed
        = std::ranges::any_of(listed, [&](const ClaudeModelOption &model) { return model.id == selected; });
    setFocus(isListed ? m_focusedSource : ModelPickerSource::of(providerForModelID(selected)), selected);
}

void ModelWheelPickerState::readStoredLists()
{
    const QString favorites = Preferences::instance().value(Preferences::modelPickerFavorites);
    const QString recents = Preferences::instance().value(Preferences::modelPickerRecents);
    if (favorites == m_favoritesRaw && recents == m_recentsRaw)
        return;
    m_favoritesRaw = favorites;
    m_recentsRaw = recents;
    Q_EMIT changed();
}

void ModelWheelPickerState::setFocus(const ModelPickerSource &source, const std::optional<QString> &modelID)
{
    m_focusedSource = source;
    m_focusedModelID = modelID;
    Q_EMIT changed();
}

void ModelWheelPickerState::rememberFocusedModel()
{
    if (m_focusedModelID)
        m_lastModelBySource.insert(m_focusedSource.id(), *m_focusedModelID);
    else
        m_lastModelBySource.remove(m_focusedSource.id());
}
