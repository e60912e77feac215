#pragma once

#include "model/claude_thread_summary.h"

#include <QList>
#include <QSet>
#include <QString>

class MessageCacheController;
class ThreadMetadata;
struct WindowState;

// Keeps the stored provider hand-off links (a successor thread's predecessorThreadID in the thread
// metadata) in line with the chains resolved from the listed threads. No state of its own; GUI
// thread.
class HandoffLinkController
{
public:
    HandoffLinkController(WindowState &state, ThreadMetadata &metadata, MessageCacheController &cache);

    // Straightens branching hand-off families among the listed threads: links that change are
    // stored (one save), and every successor whose chain went through a changed link loses its
    // cached messages and images so that it is read again. The ids of those successors.
    QSet<QString> absorbHandoffPredecessors(const QList<ClaudeThreadFolder> &folders);

private:
    WindowState &m_state;
    ThreadMetadata &m_metadata;
    MessageCacheController &m_cache;
};
