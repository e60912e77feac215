#pragma once

#include "viewmodel/base/task_handle.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class Clock;
class Messages;

// How many tokens the conversation's messages hold, estimated from their texts and attachments.
// A load, a send or a removal recomputes it at once; the many updates of an answer streaming in
// recompute it once, 420 ms after the last of them. Each message's share is kept with the text it was
// made from, so a recomputation reads again only the messages whose text is no longer the very same
// string (a thread shown anew with its runs keeps most of its texts). GUI thread.
class MessageTokenEstimate : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds streamedDelay{ 420 };

    MessageTokenEstimate(const Messages &messages, Clock &clock, QObject *parent = nullptr);

    qsizetype value() const { return m_value; }
    // A deferred recomputation is waiting.
    bool isPending() const { return m_pending.isRunning(); }

    // Recomputes now, and drops a deferred recomputation that waits.
    void recalculate();
    // Recomputes after the delay, replacing a deferred recomputation that waits.
    void scheduleRecalculation();

Q_SIGNALS:
    // After every recomputation, whether the value changed or not.
    void recalculated(qsizetype value);

private:
    const Messages &m_messages;
    Clock &m_clock;
    qsizetype m_value = 0;
    TaskHandle m_pending;
    struct Share {
        QString text; // held, so that an unchanged text is known by its storage
        QStringList attachmentPaths;
        qsizetype tokens = 0;
    };
    QHash<QString, Share> m_shareByMessageID;
};
