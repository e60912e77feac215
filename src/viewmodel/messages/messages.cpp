#include "viewmodel/messages/messages.h"

#include "viewmodel/messages/message_list_model.h"

Messages::Messages(QObject *parent)
    : QObject(parent)
    , m_model(new MessageListModel(this))
{ }

const QList<ChatMessage> &Messages::list() const
{
    return m_model->messages();
}

void Messages::structuralChange()
{
    m_lastChangeStreamed = false;
    m_planRunVisibility = buildPlanRunVisibilityCache(list());
    Q_EMIT changed();
}

void Messages::show(const QList<ChatMessage> &messages)
{
    m_model->show(messages);
    structuralChange();
}

void Messages::append(const ChatMessage &message)
{
    m_model->insert(list().size(), message);
    structuralChange();
}

void Messages::insertBeforeRunCard(const ChatMessage &message, const QString &runID)
{
    const int card = m_model->rowOfRun(runID);
    m_model->insert(card >= 0 ? card : list().size(), message);
    structuralChange();
}

void Messages::remove(const QString &messageID)
{
    bool removed = false;
    for (qsizetype row = indexOf(messageID); row >= 0; row = indexOf(messageID)) {
        m_model->removeMessageAt(row);
        removed = true;
    }
    if (removed)
        structuralChange();
}

void Messages::removeAt(qsizetype index)
{
    if (index < 0 || index >= list().size())
        return;
    m_model->removeMessageAt(index);
    structuralChange();
}

bool Messages::replaceRunCard(const ChatMessage &card, bool streaming)
{
    const qsizetype row = indexOf(card.id);
    if (row < 0)
        return false;
    if (list().at(row) == card)
        return true;
    m_model->replace(row, card);
    if (streaming) {
        m_lastChangeStreamed = true;
        Q_EMIT changed();
    } else {
        structuralChange();
    }
    return true;
}

qsizetype Messages::indexOf(const QString &messageID) const
{
    return m_model->rowOfMessage(messageID);
}
