#include "viewmodel/flows/runs_view_model.h"

#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/face_values.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/composer/steer_queue_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/flows/run_cleanup_controller.h"
#include "viewmodel/flows/run_view_queries.h"
#include "viewmodel/flows/send_controller.h"
#include "viewmodel/flows/steer_controller.h"
#include "viewmodel/lookups/peer_run_control.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/session/session.h"

using namespace FaceValues;
using namespace Qt::StringLiterals;

RunsViewModel::RunsViewModel(const Runs &runs, const RunActivity &activity, const Conversation &conversation,
    const Messages &messages, const Session &session, QObject *parent)
    : QObject(parent)
    , m_runs(runs)
    , m_activity(activity)
    , m_session(session)
{
    const RunActivityState &runActivity = activity.state();
    const ConversationState &shown = conversation.state();
    runActivity.activeThreadIDs.addListener([this] { Q_EMIT activeThreadIDsChanged(); });
    runActivity.isAssistantGenerating.addListener([this] { Q_EMIT isAssistantGeneratingChanged(); });
    runActivity.unseenCompletedThreadIDs.addListener([this] { Q_EMIT unseenCompletedThreadIDsChanged(); });
    // What the conversation on screen shows of its run follows its runs, its selection and its cards.
    const auto contextChanged = [this] { Q_EMIT currentContextRunChanged(); };
    runActivity.activeThreadIDs.addListener(contextChanged);
    runActivity.isAssistantGenerating.addListener(contextChanged);
    shown.selectedThreadID.addListener(contextChanged);
    shown.isComposingNewThread.addListener(contextChanged);
    shown.activeComposingContextID.addListener(contextChanged);
    connect(&messages, &Messages::changed, this, contextChanged);

    m_subagentCards = new SubagentCardModel(this);
    // Read once the change is complete, not from inside it.
    const auto cardsChanged = [this] { refreshSubagentCardsSoon(); };
    runActivity.activeThreadIDs.addListener(cardsChanged);
    runActivity.isAssistantGenerating.addListener(cardsChanged);
    shown.selectedThreadID.addListener(cardsChanged);
    shown.isComposingNewThread.addListener(cardsChanged);
    shown.activeComposingContextID.addListener(cardsChanged);
}

void RunsViewModel::setSubagentCardSource(
    std::function<QList<ActiveSubagentInfo>()> source, std::chrono::milliseconds period, Clock &clock)
{
    m_subagentCardSource = std::move(source);
    m_subagentCardPeriod = period;
    m_subagentCardTimer.cancel();
    m_clock = &clock;
    refreshSubagentCardsSoon();
}

void RunsViewModel::refreshSubagentCardsSoon()
{
    // Without a source there is nothing to read; setting one reads it.
    if (m_clock && !m_subagentCardSoon.isActive())
        m_subagentCardSoon
            = m_clock->singleShot(std::chrono::milliseconds(0), this, [this] { refreshSubagentCards(); });
}

void RunsViewModel::refreshSubagentCards()
{
    const QList<ActiveSubagentInfo> subagents
        = m_subagentCardSource ? m_subagentCardSource() : QList<ActiveSubagentInfo>();
    m_subagentCards->setCards(subagents);
    QVariantList maps;
    for (const ActiveSubagentInfo &agent : subagents) {
        const SubagentCardRow row = SubagentCardRow::of(agent);
        maps.append(QVariantMap{ { u"id"_s, agent.id }, { u"threadID"_s, agent.threadID.value_or(QString()) },
            { u"displayName"_s, agent.displayName }, { u"agentType"_s, agent.agentType }, { u"color"_s, row.color },
            { u"isBusy"_s, agent.isBusy }, { u"activityText"_s, agent.activityText },
            { u"model"_s, agent.model.value_or(QString()) },
            { u"agentDescription"_s, agent.agentDescription.value_or(QString()) } });
    }
    if (maps != m_activeSubagents) {
        m_activeSubagents = maps;
        Q_EMIT activeSubagentsChanged();
    }
    if (!hasActiveRunInCurrentContext())
        m_subagentCardTimer.cancel();
    else if (!m_subagentCardTimer.isActive() && m_clock)
        m_subagentCardTimer = m_clock->repeating(m_subagentCardPeriod, this, [this] { refreshSubagentCards(); });
}

void RunsViewModel::setOperations(const Operations &operations)
{
    m_operations = operations;
}

bool RunsViewModel::hasActiveRunInCurrentContext() const
{
    return m_operations.composer && m_operations.composer->hasActiveRunInCurrentContext();
}

QVariantList RunsViewModel::todoItems() const
{
    QVariantList items;
    if (!m_operations.queries)
        return items;
    for (const AgentTodoItem &item : m_operations.queries->todoItems().value_or(QList<AgentTodoItem>())) {
        items.append(
            QVariantMap{ { QStringLiteral("content"), item.content }, { QStringLiteral("status"), item.status },
                { QStringLiteral("activeForm"), item.activeForm.value_or(QString()) } });
    }
    return items;
}

QString RunsViewModel::currentThreadProvider() const
{
    const std::optional<AIProvider> provider
        = m_operations.queries ? m_operations.queries->currentThreadProvider() : std::nullopt;
    return provider ? rawValue(*provider) : QString();
}

void RunsViewModel::performPrimaryAction()
{
    if (m_operations.composer)
        perform(m_operations.composer->primaryAction(false));
}

void RunsViewModel::submitFromTextView()
{
    if (m_operations.composer)
        perform(m_operations.composer->primaryAction(true));
}

void RunsViewModel::perform(ComposerButtonState::Action action)
{
    ComposerController &composer = *m_operations.composer;
    switch (action) {
    case ComposerButtonState::Action::Send:
        if (const std::optional<SendMessageRequest> draft = composer.takeDraftForSend())
            m_operations.send->sendMessage(*draft);
        return;
    case ComposerButtonState::Action::Steer:
        if (const std::optional<QString> text = composer.takeSteerText())
            m_operations.steer->steerRun(*text);
        return;
    case ComposerButtonState::Action::Stop:
        return stopFromComposer();
    }
}

void RunsViewModel::stopFromComposer()
{
    if (!m_operations.composer)
        return;
    if (const std::optional<ConversationContext::PeerRun> stop = m_operations.composer->takeRunToStop()) {
        if (stop->owner)
            stop->owner->cancelRun(stop->runID, false);
        else
            m_operations.cleanup->cancelRun(stop->runID, false);
    }
}

void RunsViewModel::sendPendingSteerInstruction(const QString &instructionID)
{
    if (!m_operations.steerQueue)
        return;
    if (const auto instruction = m_operations.steerQueue->takeInstruction(QUuid::fromString(instructionID)))
        m_operations.steer->steerRun(instruction->prompt);
}

void RunsViewModel::cancelRun(const QString &runID)
{
    const QUuid id = QUuid::fromString(runID);
    if (m_operations.cleanup && !id.isNull() && m_runs.run(id))
        m_operations.cleanup->cancelRun(id, false);
}

QString RunsViewModel::sendButtonTitle(const QString &composerText) const
{
    if (!hasActiveRunInCurrentContext())
        return QStringLiteral("Send (Enter)");
    return composerText.trimmed().isEmpty() ? QStringLiteral("Stop response") : QStringLiteral("Steer response");
}

bool RunsViewModel::cachedMessages(const QString &threadID) const
{
    return m_operations.queries && m_operations.queries->cachedMessages(threadID);
}

void RunsViewModel::updateSiriResponseBackdropHeight(const QString &renderID, double height)
{
    if (m_operations.queries)
        m_operations.queries->updateSiriResponseBackdropHeight(renderID, height);
}

QStringList RunsViewModel::activeThreadIDs() const
{
    const auto &v = m_activity.state().activeThreadIDs.get();
    return sortedTexts(v);
}

bool RunsViewModel::isAssistantGenerating() const
{
    const auto &v = m_activity.state().isAssistantGenerating.get();
    return v;
}

QStringList RunsViewModel::unseenCompletedThreadIDs() const
{
    const auto &v = m_activity.state().unseenCompletedThreadIDs.get();
    return sortedTexts(v);
}
