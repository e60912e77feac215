#pragma once

#include "model/chat_message.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Threads;
class ThreadMetadata;
struct Services;

// A subagent thread's whole conversation, as its card's popover shows it: read on a worker, its
// labels presented from the thread's metadata (promoted matches are kept there). GUI thread.
class SubagentConversations
{
public:
    SubagentConversations(const Threads &threads, const Services &services, ThreadMetadata &metadata, QObject *window);

    // Hands the conversation to `done` on the GUI thread; empty for any other thread (nothing is
    // read).
    void load(const QString &threadID, std::function<void(QList<ChatMessage>)> done);

private:
    const Threads &m_threads;
    const Services &m_services;
    ThreadMetadata &m_metadata;
    QObject *m_window;
};
