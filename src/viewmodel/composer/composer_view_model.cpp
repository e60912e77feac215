#include "viewmodel/composer/composer_view_model.h"

#include "agents/codex/kimi_modal_responses_bridge.h"
#include "model/composer_text.h"
#include "model/plain_text.h"
#include "model/uuid_text.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/face_values.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/composer/provider_settings_controller.h"
#include "viewmodel/composer/steer_queue_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/session/session.h"
#include "viewmodel/session/session_view_model.h"
#include "viewmodel/settings/models_view_model.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/threads.h"

using namespace FaceValues;
using namespace Qt::StringLiterals;

ComposerViewModel::ComposerViewModel(const ThreadMetadata &metadata, const Conversation &conversation,
    const Threads &threads, const Settings &settings, const RunActivity &activity, const Messages &messages,
    const Session &session, QObject *parent)
    : QObject(parent)
    , m_metadata(metadata)
    , m_skillSuggestions(new SkillSuggestionModel(this))
    , m_modelSelection(new ModelSelection(this))
{
    m_modelSelection->setObjectName(QStringLiteral("composerModelSelection"));
    metadata.state().gauntletEnabledContextKeys.addListener([this] { Q_EMIT gauntletEnabledContextKeysChanged(); });

    // The conversation on screen decides the placeholder, Gauntlet mode, the steer queue shown and
    // whether a run works in it.
    const auto contextChanged = [this] {
        Q_EMIT this->contextChanged();
        Q_EMIT pendingSteerInstructionsChanged();
        updateButtonState();
    };
    const ConversationState &shown = conversation.state();
    metadata.state().gauntletEnabledContextKeys.addListener(contextChanged);
    shown.selectedThreadID.addListener(contextChanged);
    shown.isComposingNewThread.addListener(contextChanged);
    shown.activeComposingContextID.addListener(contextChanged);
    threads.state().folders.addListener([this] { Q_EMIT this->contextChanged(); });
    const auto modelChanged = [this] {
        Q_EMIT this->contextChanged();
        Q_EMIT selectedModelReasoningChanged();
    };
    const PreferencesState &preferences = settings.state();
    preferences.selectedModelID.addListener(modelChanged);
    preferences.availableModels.addListener(modelChanged);
    preferences.isKimiReasoningEnabled.addListener([this] { Q_EMIT selectedModelReasoningChanged(); });
    preferences.isKimiModalReasoningEnabled.addListener([this] { Q_EMIT selectedModelReasoningChanged(); });
    shown.pendingSteerInstructionsByContextKey.addListener([this] { Q_EMIT pendingSteerInstructionsChanged(); });

    // Runs starting and ending, sign-in and typing decide the button.
    const auto runsChanged = [this] { updateButtonState(); };
    activity.state().activeThreadIDs.addListener(runsChanged);
    activity.state().threadIDsRunningElsewhere.addListener(runsChanged);
    activity.state().isAssistantGenerating.addListener(runsChanged);
    shown.pendingSidebarThreads.addListener(runsChanged);
    connect(&messages, &Messages::changed, this, runsChanged);
    session.state().authState.addListener(runsChanged);
}

void ComposerViewModel::attach(
    ComposerController &composer, SteerQueueController &steerQueue, ProviderSettingsController &providers)
{
    m_composer = &composer;
    m_steerQueue = &steerQueue;
    m_providers = &providers;
    // Typing and the skill choices.
    const ComposerInputState &input = composer.state();
    input.text.addListener([this] {
        updateButtonState();
        if (const bool shows = showsPlaceholder(); shows != m_showsPlaceholder) {
            m_showsPlaceholder = shows;
            Q_EMIT showsPlaceholderChanged();
        }
    });
    const auto skillsChanged = [this] {
        updateSuggestions();
        Q_EMIT selectedSkillsChanged();
    };
    input.skillSearchQuery.addListener([this] { updateSuggestions(); });
    input.refusal.addListener([this] { Q_EMIT refusalTextChanged(); });
    input.selectedSkillIDs.addListener(skillsChanged);
    input.installedComposerSkills.addListener(skillsChanged);
    updateButtonState();
    updateSuggestions();
}

QStringList ComposerViewModel::gauntletEnabledContextKeys() const
{
    const auto &v = m_metadata.state().gauntletEnabledContextKeys.get();
    return sortedTexts(v);
}

bool ComposerViewModel::isGauntletEnabled() const
{
    return m_composer && m_composer->isGauntletEnabledForCurrentContext();
}

void ComposerViewModel::setGauntletEnabled(bool enabled)
{
    if (m_composer)
        m_composer->setGauntletEnabledForCurrentContext(enabled);
}

QString ComposerViewModel::refusalText() const
{
    return m_composer ? m_composer->state().refusal.get() : QString();
}

QString ComposerViewModel::placeholderText() const
{
    return m_composer ? m_composer->placeholderText() : QString();
}

QString ComposerViewModel::selectedModelLabel() const
{
    return m_composer ? m_composer->selectedModelLabel() : QString();
}

QString ComposerViewModel::currentThreadProvider() const
{
    const std::optional<AIProvider> provider = m_composer ? m_composer->currentThreadProvider() : std::nullopt;
    return provider ? rawValue(*provider) : QString();
}

QString ComposerViewModel::kimiModalEndpointHost() const
{
    const std::optional<QUrl> endpoint = KimiModalResponsesBridge::upstreamURL();
    return endpoint ? endpoint->host() : QString();
}

bool ComposerViewModel::showsPlaceholder() const
{
    return !m_composer || PlainText::isBlank(m_composer->state().text.get());
}

void ComposerViewModel::updateButtonState()
{
    if (!m_composer)
        return;
    const ComposerButtonState next = m_composer->buttonState();
    const bool activeRun = m_composer->hasActiveRunInCurrentContext();
    if (next == m_buttonState && activeRun == m_hasActiveRun)
        return;
    m_buttonState = next;
    m_hasActiveRun = activeRun;
    Q_EMIT buttonStateChanged();
}

void ComposerViewModel::updateSuggestions()
{
    if (!m_composer)
        return;
    QList<SkillSuggestionRow> rows;
    for (const SkillLibraryItem &skill : m_composer->skillPickerSuggestions())
        rows.append(SkillSuggestionRow{ skill.id, skill.displayName, skill.summary, displayLabel(skill.source), 0 });
    m_skillSuggestions->setRows(std::move(rows));
    setHighlight(
        showsSkillSuggestions() ? int(ComposerText::clampedHighlight(m_highlight, m_skillSuggestions->count())) : 0);
    Q_EMIT skillSuggestionsChanged();
}

void ComposerViewModel::setHighlight(int highlight)
{
    if (highlight == m_highlight)
        return;
    m_highlight = highlight;
    Q_EMIT highlightChanged();
}

bool ComposerViewModel::showsSkillSuggestions() const
{
    return m_composer && m_composer->state().skillSearchQuery.get() && m_skillSuggestions->count() > 0;
}

QString ComposerViewModel::highlightedSuggestionID() const
{
    const int count = m_skillSuggestions->count();
    if (count == 0)
        return {};
    const QModelIndex index = m_skillSuggestions->index(int(ComposerText::clampedHighlight(m_highlight, count)));
    return index.data(SkillSuggestionModel::SkillIdRole).toString();
}

QVariantList ComposerViewModel::selectedSkills() const
{
    QVariantList skills;
    if (!m_composer)
        return skills;
    for (const SkillLibraryItem &skill : m_composer->selectedComposerSkills())
        skills.append(QVariantMap{ { u"id"_s, skill.id }, { u"displayName"_s, skill.displayName } });
    return skills;
}

QVariantList ComposerViewModel::pendingSteerInstructions() const
{
    QVariantList instructions;
    if (!m_steerQueue)
        return instructions;
    for (const PendingSteerInstruction &instruction : m_steerQueue->pendingSteerInstructions()) {
        instructions.append(QVariantMap{ { u"id"_s, UuidText::text(instruction.id) },
            { u"prompt"_s, instruction.prompt }, { u"createdAt"_s, instruction.createdAt } });
    }
    return instructions;
}

bool ComposerViewModel::isSelectedModelReasoningEnabled() const
{
    return m_providers && m_providers->isSelectedModelReasoningEnabled();
}

void ComposerViewModel::setSelectedModelReasoningEnabled(bool enabled)
{
    if (m_providers)
        m_providers->setSelectedModelReasoningEnabled(enabled);
}

void ComposerViewModel::connectModelSelection(ModelsViewModel &models, SessionViewModel &session)
{
    ModelSelection *selection = m_modelSelection;
    ModelsViewModel *modelsFace = &models;
    SessionViewModel *sessionFace = &session;
    const auto readModels = [=] { selection->setAvailableModelEntries(modelsFace->availableModels()); };
    const auto readModel = [=] { selection->setSelectedModelID(modelsFace->selectedModelID()); };
    const auto readEffort = [=] { selection->setSelectedEffortName(modelsFace->selectedEffort()); };
    const auto readReasoning = [this] { m_modelSelection->setReasoningEnabled(isSelectedModelReasoningEnabled()); };
    const auto readAuth = [=] { selection->setProvidersNeedingAuthNames(sessionFace->providersNeedingAuth()); };
    const auto readKimiModal = [=] { selection->setKimiModalConnected(sessionFace->isKimiModalConnected()); };
    const auto readContext = [this] {
        m_modelSelection->setGauntletActive(isGauntletEnabled());
        m_modelSelection->setCurrentThreadProviderName(currentThreadProvider());
        m_modelSelection->setKimiModalEndpointHost(kimiModalEndpointHost());
    };
    readModels();
    readModel();
    readEffort();
    readReasoning();
    readAuth();
    readKimiModal();
    readContext();
    connect(modelsFace, &ModelsViewModel::availableModelsChanged, selection, readModels);
    connect(modelsFace, &ModelsViewModel::selectedModelIDChanged, selection, readModel);
    connect(modelsFace, &ModelsViewModel::selectedEffortChanged, selection, readEffort);
    connect(this, &ComposerViewModel::selectedModelReasoningChanged, selection, readReasoning);
    connect(sessionFace, &SessionViewModel::providersNeedingAuthChanged, selection, readAuth);
    connect(sessionFace, &SessionViewModel::isKimiModalConnectedChanged, selection, readKimiModal);
    connect(this, &ComposerViewModel::contextChanged, selection, readContext);

    connect(selection, &ModelSelection::modelPicked, modelsFace, &ModelsViewModel::setSelectedModelID);
    connect(selection, &ModelSelection::effortPicked, modelsFace, &ModelsViewModel::setSelectedEffort);
    connect(
        selection, &ModelSelection::reasoningEnabledPicked, this, &ComposerViewModel::setSelectedModelReasoningEnabled);
    connect(selection, &ModelSelection::signInRequested, this, &ComposerViewModel::requestProviderSignIn);
    connect(
        selection, &ModelSelection::kimiModalCredentialsSubmitted, this, &ComposerViewModel::saveKimiModalCredentials);
    connect(selection, &ModelSelection::kimiModalDisconnectRequested, this, &ComposerViewModel::disconnectKimiModal);
    connect(selection, &ModelSelection::gauntletEnabledPicked, this, &ComposerViewModel::setGauntletEnabled);
    connect(this, &ComposerViewModel::kimiModalCredentialsSaved, selection, &ModelSelection::finishKimiModalSave);
}

void ComposerViewModel::editText(const QString &text, const QStringList &tokenIDs, int caret)
{
    if (!m_composer)
        return;
    m_composer->setComposerText(text);
    m_composer->setSelectedComposerSkillIDs(tokenIDs);
    moveCaret(text, caret);
}

void ComposerViewModel::moveCaret(const QString &text, int caret)
{
    if (const auto query = ComposerText::skillQueryAt(text, caret))
        updateSkillSearch(int(query->range.location), int(query->range.length), query->query);
    else
        clearSkillSearch();
}

bool ComposerViewModel::handleTextKey(int key, int modifiers)
{
    if (!m_composer)
        return false;
    switch (key) {
    case Qt::Key_Down:
        return moveSuggestionHighlight(1);
    case Qt::Key_Up:
        return moveSuggestionHighlight(-1);
    case Qt::Key_Escape:
        return closeSkillPicker();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift breaks the line; with any other modifier the key never reaches the text view.
        if (Qt::KeyboardModifiers::fromInt(modifiers).testFlag(Qt::ShiftModifier))
            return false;
        if (!acceptHighlightedSuggestion())
            Q_EMIT textSubmitted();
        return true;
    case Qt::Key_Backspace:
        return PlainText::isBlank(m_composer->state().text.get()) && closeSkillPicker();
    default:
        return false;
    }
}

void ComposerViewModel::setComposerText(const QString &text)
{
    if (m_composer)
        m_composer->setComposerText(text);
}

void ComposerViewModel::updateSkillSearch(int location, int length, const QString &query)
{
    if (m_composer)
        m_composer->updateSkillSearch(ComposerText::Range{ location, length }, query);
}

void ComposerViewModel::clearSkillSearch()
{
    if (m_composer)
        m_composer->updateSkillSearch(std::nullopt, std::nullopt);
}

bool ComposerViewModel::closeSkillPicker()
{
    return m_composer && m_composer->closeSkillPicker();
}

void ComposerViewModel::setSelectedComposerSkillIDs(const QStringList &ids)
{
    if (m_composer)
        m_composer->setSelectedComposerSkillIDs(ids);
}

void ComposerViewModel::selectSuggestion(const QString &skillID)
{
    if (!m_composer)
        return;
    for (const SkillLibraryItem &skill : m_composer->skillPickerSuggestions()) {
        if (skill.id == skillID) {
            m_composer->applySkillPickerSelection(skill);
            setHighlight(0);
            return;
        }
    }
}

bool ComposerViewModel::moveSuggestionHighlight(int step)
{
    if (!showsSkillSuggestions())
        return false;
    setHighlight(int(ComposerText::steppedHighlight(m_highlight, m_skillSuggestions->count(), step)));
    return true;
}

bool ComposerViewModel::acceptHighlightedSuggestion()
{
    if (!showsSkillSuggestions())
        return false;
    selectSuggestion(highlightedSuggestionID());
    setHighlight(0);
    return true;
}

int ComposerViewModel::addComposerAttachments(const QList<QUrl> &urls)
{
    return m_composer ? m_composer->addComposerAttachments(urls) : 0;
}

void ComposerViewModel::removeComposerAttachment(const QString &attachmentID)
{
    if (m_composer)
        m_composer->removeComposerAttachment(QUuid::fromString(attachmentID));
}

void ComposerViewModel::movePendingSteerInstructionToComposer(const QString &instructionID)
{
    if (m_steerQueue)
        m_steerQueue->movePendingSteerInstructionToComposer(QUuid::fromString(instructionID));
}

void ComposerViewModel::removePendingSteerInstruction(const QString &instructionID)
{
    if (m_steerQueue)
        m_steerQueue->removePendingSteerInstruction(QUuid::fromString(instructionID));
}

void ComposerViewModel::toggleSteerQueueing()
{
    if (m_steerQueue)
        m_steerQueue->toggleSteerQueueing();
}

void ComposerViewModel::refreshUsageIfStale()
{
    if (m_providers)
        m_providers->refreshUsageIfStale();
}

QString ComposerViewModel::providerAuthDetail(const QString &provider) const
{
    const std::optional<AIProvider> parsed = fromRawValue<AIProvider>(provider);
    return m_providers && parsed ? m_providers->providerAuthDetail(*parsed) : QString();
}

void ComposerViewModel::requestProviderSignIn(const QString &provider)
{
    if (const std::optional<AIProvider> parsed = fromRawValue<AIProvider>(provider); parsed && m_providers)
        m_providers->requestSignIn(*parsed);
}

void ComposerViewModel::saveKimiModalCredentials(const QString &tokenID, const QString &tokenSecret)
{
    if (!m_providers)
        return;
    m_providers->saveKimiModalCredentials(tokenID, tokenSecret,
        [this](const std::optional<QString> &error) { Q_EMIT kimiModalCredentialsSaved(error.value_or(QString())); });
}

void ComposerViewModel::connectKimiCode(const QString &key)
{
    if (!m_providers)
        return;
    m_providers->connectKimiCode(
        key, [this](const std::optional<QString> &error) { Q_EMIT kimiCodeConnected(error.value_or(QString())); });
}

void ComposerViewModel::disconnectKimiCode()
{
    if (m_providers)
        m_providers->disconnectKimiCode();
}

void ComposerViewModel::disconnectKimiModal()
{
    if (m_providers)
        m_providers->disconnectKimiModal();
}
