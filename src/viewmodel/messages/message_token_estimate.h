#pragma once

#include "viewmodel/base/task_handle.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Clock;
class Messages;
struct ChatMessage;

// How many tokens the conversation's messages hold, estimated from their texts and attachments.
// A load, a send or a removal recomputes it at once; the many updates of an answer streaming in
// recompute it once, 420 ms after the last of them. The counting runs on a worker and the figure
// lands on the GUI thread when it is ready (a large thread's first count is long). Each message's
// share is kept with the text it was made from, so a recomputation reads again only the messages
// whose text is no longer the very same string (a thread shown anew with its runs keeps most of its
// texts). One count runs at a time: a change while one runs asks for another, which starts from the
// shares the running one made once it is back, and the superseded count's figure never lands.
class MessageTokenEstimate : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds streamedDelay{ 420 };

    MessageTokenEstimate(const Messages &messages, Clock &clock, QObject *parent = nullptr);

    qsizetype value() const { return m_value; }
    // A deferred recomputation is waiting.
    bool isPending() const { return m_pending.isRunning(); }
    // A count runs on a worker (or waits for the one running to be back).
    bool isCounting() const { return m_counting; }

    // Recomputes now, and drops a deferred recomputation that waits.
    void recalculate();
    // Recomputes after the delay, replacing a deferred recomputation that waits.
    void scheduleRecalculation();

Q_SIGNALS:
    // After every recomputation that was not superseded, whether the value changed or not.
    void recalculated(qsizetype value);

private:
    struct Share {
        QString text; // held, so that an unchanged text is known by its storage
        QStringList attachmentPaths;
        qsizetype tokens = 0;
    };
    using Shares = QHash<QString, Share>;
    struct Count {
        Shares shares;
        qsizetype total = 0;
    };

    // Any thread: the shares of `messages`, reusing those of `known` whose texts are unchanged.
    static Count count(const QList<ChatMessage> &messages, const Shares &known);
    void startCount();

    const Messages &m_messages;
    Clock &m_clock;
    qsizetype m_value = 0;
    TaskHandle m_pending;
    bool m_counting = false;
    bool m_recountWanted = false;
    Shares m_shareByMessageID;
};
