#pragma once

#include "model/chat_message.h"
#include "model/plan_run_visibility.h"

#include <QList>
#include <QObject>
#include <QString>

class MessageListModel;

// The messages of the conversation on screen, oldest first, and the rows the views list
// (model()). The only writer of them: a load shows a whole list, a send or a notice appends, a
// run's card is replaced in place by its message id, a steer is inserted before its run's card. A
// change of one row costs the same for 20 messages as for 2,000. The plan-run visibility follows
// every change but a streamed update of a running card. GUI thread.
class Messages : public QObject
{
    Q_OBJECT

public:
    explicit Messages(QObject *parent = nullptr);

    const QList<ChatMessage> &list() const;
    bool isEmpty() const { return list().isEmpty(); }
    const PlanRunVisibilityCache &planRunVisibility() const { return m_planRunVisibility; }
    MessageListModel *model() const { return m_model; }

    // A whole list, for a load or a reload of the conversation (unchanged rows stay as they are).
    void show(const QList<ChatMessage> &messages);
    void clear() { show({}); }
    void append(const ChatMessage &message);
    // Before the card of the run (its agent-run message), else at the end.
    void insertBeforeRunCard(const ChatMessage &message, const QString &runID);
    // Every message with the id leaves.
    void remove(const QString &messageID);
    void removeAt(qsizetype index);
    // The message with the card's id becomes the card; false when it is not shown. A streamed
    // update (the run still running) leaves the plan-run visibility as it is.
    bool replaceRunCard(const ChatMessage &card, bool streaming);
    // A message shown under an id (none: -1), searched from the newest.
    qsizetype indexOf(const QString &messageID) const;
    // The latest change was a streamed update of a running card (for the handlers of changed()).
    bool lastChangeWasStreamed() const { return m_lastChangeStreamed; }

Q_SIGNALS:
    // After every change of the messages.
    void changed();

private:
    void structuralChange();

    MessageListModel *m_model = nullptr;
    PlanRunVisibilityCache m_planRunVisibility;
    bool m_lastChangeStreamed = false;
};
