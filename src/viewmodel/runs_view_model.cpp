#include "viewmodel/runs_view_model.h"

#include "viewmodel/face_values.h"
#include "viewmodel/run_card_model.h"
#include "viewmodel/window_state.h"

using namespace FaceValues;

RunsViewModel::RunsViewModel(WindowState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    m_state.runs.activeThreadIDs.addListener([this] { Q_EMIT activeThreadIDsChanged(); });
    m_state.runs.isAssistantGenerating.addListener([this] { Q_EMIT isAssistantGeneratingChanged(); });
    m_state.runs.unseenCompletedThreadIDs.addListener([this] { Q_EMIT unseenCompletedThreadIDsChanged(); });
    m_state.conversation.messages.addListener([this] { updateRunCards(); });
}

RunCardModel *RunsViewModel::runCard(const QString &messageID)
{
    if (RunCardModel *card = m_cards.value(messageID))
        return card;
    const QList<ChatMessage> &messages = m_state.conversation.messages.get();
    const auto found = std::find_if(messages.cbegin(), messages.cend(),
        [&messageID](const ChatMessage &message) { return message.id == messageID && message.agentRun(); });
    if (found == messages.cend())
        return nullptr;
    auto *card = new RunCardModel(this);
    card->setRecord(*found->agentRun());
    m_cards.insert(messageID, card);
    return card;
}

void RunsViewModel::updateRunCards()
{
    if (m_cards.isEmpty())
        return;
    const QList<ChatMessage> &messages = m_state.conversation.messages.get();
    if (const std::optional<QString> &replaced = m_state.conversation.replacedMessageID) {
        // One card message changed in place: only its card is looked at.
        RunCardModel *card = m_cards.value(*replaced);
        if (!card)
            return;
        const auto found = std::find_if(messages.cbegin(), messages.cend(),
            [&replaced](const ChatMessage &message) { return message.id == *replaced; });
        if (found != messages.cend() && found->agentRun())
            card->setRecord(*found->agentRun());
        return;
    }
    QHash<QString, RunCardModel *> kept;
    for (const ChatMessage &message : messages) {
        if (RunCardModel *card = m_cards.value(message.id); card && message.agentRun()) {
            card->setRecord(*message.agentRun());
            kept.insert(message.id, card);
        }
    }
    for (RunCardModel *card : std::as_const(m_cards)) {
        if (!kept.values().contains(card))
            card->deleteLater();
    }
    m_cards = std::move(kept);
}

QStringList RunsViewModel::activeThreadIDs() const
{
    const auto &v = m_state.runs.activeThreadIDs.get();
    return sortedTexts(v);
}

bool RunsViewModel::isAssistantGenerating() const
{
    const auto &v = m_state.runs.isAssistantGenerating.get();
    return v;
}

QStringList RunsViewModel::unseenCompletedThreadIDs() const
{
    const auto &v = m_state.runs.unseenCompletedThreadIDs.get();
    return sortedTexts(v);
}
