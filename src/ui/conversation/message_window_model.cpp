#include "ui/conversation/message_window_model.h"

#include "viewmodel/messages/message_list_model.h"

#include <algorithm>

namespace {

bool isResponse(const ChatMessage &message)
{
    if (message.role == ChatMessage::Role::User)
        return false;
    return message.agentRun()
        || std::any_of(message.text.cbegin(), message.text.cend(), [](QChar c) { return !c.isSpace(); });
}

} // namespace

MessageWindowModel::MessageWindowModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{ }

void MessageWindowModel::setMessages(MessageListModel *messages)
{
    if (m_messages == messages)
        return;
    if (m_messages)
        disconnect(m_messages, nullptr, this, nullptr);
    m_messages = messages;
    setSourceModel(messages);
    m_total = messages ? messages->rowCount() : 0;
    m_window.reset(m_total);
    if (messages) {
        // Connected after the proxy's own handlers, so the rows are already mapped when the window
        // follows the new count.
        connect(messages, &QAbstractItemModel::rowsInserted, this, &MessageWindowModel::followCount);
        connect(messages, &QAbstractItemModel::rowsRemoved, this, &MessageWindowModel::followCount);
        connect(messages, &QAbstractItemModel::modelReset, this, &MessageWindowModel::followCount);
        connect(messages, &QAbstractItemModel::rowsMoved, this, &MessageWindowModel::updateTokenAndResponse);
        connect(messages, &QAbstractItemModel::dataChanged, this, &MessageWindowModel::updateTokenAndResponse);
    }
    refreshFilter();
    updateTokenAndResponse();
    Q_EMIT messagesChanged();
}

void MessageWindowModel::setConversationID(const QString &conversationID)
{
    if (m_conversationID == conversationID)
        return;
    m_conversationID = conversationID;
    m_window.reset(m_total);
    refreshFilter();
    Q_EMIT conversationIDChanged();
}

int MessageWindowModel::autoLoadTriggerRow() const
{
    const int visible = visibleCount();
    if (hiddenCount() <= 0 || visible <= 0)
        return -1;
    if (visible == 1)
        return 0;
    return visible <= 10 ? visible - 1 : 10;
}

bool MessageWindowModel::expandHistory()
{
    if (!m_window.expand(m_total))
        return false;
    refreshFilter();
    return true;
}

void MessageWindowModel::finishExpanding()
{
    if (!m_window.isExpanding())
        return;
    m_window.finishExpanding();
    Q_EMIT windowChanged();
}

QString MessageWindowModel::messageIDAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return data(index(row, 0), MessageListModel::MessageIdRole).toString();
}

bool MessageWindowModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // Counted from the source's rows as they are now: while the source announces an insertion the
    // window has not followed yet, and a new last row is shown at once.
    const int total = m_messages ? m_messages->rowCount() : 0;
    return sourceRow >= total - m_window.visibleCount(total);
}

void MessageWindowModel::followCount()
{
    const int total = m_messages ? m_messages->rowCount() : 0;
    const int old = m_total;
    m_total = total;
    if (old != total)
        m_window.adjust(old, total);
    refreshFilter();
    if (old != total)
        Q_EMIT messageCountChanged(old, total);
    updateTokenAndResponse();
}

void MessageWindowModel::refreshFilter()
{
    invalidateRowsFilter();
    Q_EMIT windowChanged();
}

void MessageWindowModel::updateTokenAndResponse()
{
    const int total = m_messages ? m_messages->rowCount() : 0;
    const QString lastID = total > 0 ? m_messages->messageAt(total - 1).id : QString();
    QString response;
    for (int row = total - 1; row >= 0; --row) {
        if (const ChatMessage &message = m_messages->messageAt(row); isResponse(message)) {
            response = message.id;
            break;
        }
    }
    if (response != m_latestResponseMessageID) {
        m_latestResponseMessageID = response;
        Q_EMIT latestResponseMessageIDChanged();
    }
    if (lastID != m_lastMessageID || total != m_tokenCount) {
        m_lastMessageID = lastID;
        m_tokenCount = total;
        Q_EMIT scrollTokenChanged();
    }
}

ChatMessageValue MessageWindowModel::messageValue(const QString &messageID) const
{
    const int row = m_messages ? m_messages->rowOfMessage(messageID) : -1;
    if (row < 0)
        return {};
    return ChatMessageValue{ m_messages->messageAt(row) };
}
