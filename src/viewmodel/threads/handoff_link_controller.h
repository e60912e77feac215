#pragma once

#include "model/claude_thread_summary.h"

#include <QList>
#include <QSet>
#include <QString>

class Conversation;
class ThreadMetadata;
struct SidebarState;

// Keeps the stored provider hand-off links (a successor thread's predecessorThreadID in the thread
// metadata) in line with the chains resolved from the listed threads. Part of the thread list; GUI
// thread.
class HandoffLinkController
{
public:
    HandoffLinkController(SidebarState &sidebar, ThreadMetadata &metadata, Conversation &conversation);

    // Straightens branching hand-off families among the listed threads: links that change are
    // stored (one save), and every successor whose chain went through a changed link loses its
    // cached messages and images so that it is read again. The ids of those successors.
    QSet<QString> absorbHandoffPredecessors(const QList<ClaudeThreadFolder> &folders);

private:
    SidebarState &m_sidebar;
    ThreadMetadata &m_metadata;
    Conversation &m_conversation;
};
