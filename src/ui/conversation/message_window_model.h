#pragma once

#include "viewmodel/messages/message_list_model.h"
#include "viewmodel/timeline/timeline_values.h"
#include "viewmodel/transcript/message_history_window.h"

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

// The messages a transcript list shows: the newest rows of the conversation's MessageListModel,
// as many as the history window allows (72, and 64 more for each load of older messages). The rows
// and their roles are those of the conversation's model; a streamed change of one message stays one
// dataChanged of its row. It also tells the list when its scroll token changes (a message appended
// or removed, or the last message replaced: not when the last message only grows), which row's
// appearance loads older messages, and which message is the latest response. GUI thread.
class MessageWindowModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MessageListModel *messages READ messages WRITE setMessages NOTIFY messagesChanged)
    // The conversation shown; a change is a thread switch and brings the window back to 72.
    Q_PROPERTY(QString conversationID READ conversationID WRITE setConversationID NOTIFY conversationIDChanged)

    Q_PROPERTY(int totalCount READ totalCount NOTIFY windowChanged)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY windowChanged)
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY windowChanged)
    Q_PROPERTY(bool isExpanding READ isExpanding NOTIFY windowChanged)
    Q_PROPERTY(QString loadEarlierTitle READ loadEarlierTitle NOTIFY windowChanged)
    Q_PROPERTY(QString showingLatestTitle READ showingLatestTitle NOTIFY windowChanged)
    // The row whose appearance loads older messages: the eleventh from the top (fewer rows: the
    // last, or the only one); -1 while nothing is hidden.
    Q_PROPERTY(int autoLoadTriggerRow READ autoLoadTriggerRow NOTIFY windowChanged)
    // The newest message of the whole conversation that answers: not the user's, and with text or a
    // run card; empty when there is none.
    Q_PROPERTY(QString latestResponseMessageID READ latestResponseMessageID NOTIFY latestResponseMessageIDChanged)

public:
    explicit MessageWindowModel(QObject *parent = nullptr);

    MessageListModel *messages() const { return m_messages; }
    void setMessages(MessageListModel *messages);
    QString conversationID() const { return m_conversationID; }
    void setConversationID(const QString &conversationID);

    int totalCount() const { return m_total; }
    int visibleCount() const { return m_window.visibleCount(m_total); }
    int hiddenCount() const { return m_window.hiddenCount(m_total); }
    bool isExpanding() const { return m_window.isExpanding(); }
    QString loadEarlierTitle() const { return MessageHistoryWindow::loadEarlierTitle(hiddenCount()); }
    QString showingLatestTitle() const
    {
        return MessageHistoryWindow::showingLatestTitle(visibleCount(), totalCount());
    }
    int autoLoadTriggerRow() const;
    QString latestResponseMessageID() const { return m_latestResponseMessageID; }

    // Shows 64 older messages; false when none is hidden or a load runs. The load runs until
    // finishExpanding(), once the list has kept its reading position.
    Q_INVOKABLE bool expandHistory();
    Q_INVOKABLE void finishExpanding();
    // The message id of a row shown; empty outside the rows.
    Q_INVOKABLE QString messageIDAt(int row) const;
    // The whole message with this id, as the timeline views take it (a `chatMessage`); a delegate
    // reads it again when its row's `revision` changes. Empty for an id not listed.
    Q_INVOKABLE ChatMessageValue messageValue(const QString &messageID) const;

Q_SIGNALS:
    void messagesChanged();
    void conversationIDChanged();
    void windowChanged();
    void latestResponseMessageIDChanged();
    // The number of messages changed (after the window has followed).
    void messageCountChanged(int oldCount, int newCount);
    // A message was appended or removed, or the last one was replaced by another.
    void scrollTokenChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void followCount();
    void refreshFilter();
    void updateTokenAndResponse();

    QPointer<MessageListModel> m_messages;
    QString m_conversationID;
    MessageHistoryWindow m_window;
    int m_total = 0;
    QString m_lastMessageID;
    int m_tokenCount = 0;
    QString m_latestResponseMessageID;
};
