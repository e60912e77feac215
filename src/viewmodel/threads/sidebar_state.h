#pragma once

#include "model/claude_thread_summary.h"
#include "model/pending_sidebar_thread.h"
#include "viewmodel/base/published.h"
#include "viewmodel/base/task_handle.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The thread list of the sidebar: its folders, the user's customizations of them, the visibility
// limits, the rows of new chats, and the preview images of the chats.
struct SidebarState {
    // The project folders with their threads, in display order.
    Published<QList<ClaudeThreadFolder>> folders;
    Published<bool> showArchivedThreads{ false };
    // While the list shows no thread at all because the visibility age alone leaves every thread
    // out: how many, and where to change it (SessionListText::threadsHiddenByAge); empty otherwise.
    Published<QString> hiddenThreadsNote;

    // Sidebar customizations, loaded at start-up from their user-defaults keys.
    QHash<QString, QString> folderTitleOverrides; // project path -> title
    QHash<QString, QString> threadTitleOverrides; // thread id -> title
    QSet<QString> hiddenFolderProjectPaths;
    QSet<QString> userAddedFolderProjectPaths;
    QStringList folderOrder;

    // Hand-off predecessors folded into their successors, by thread id.
    QHash<QString, ClaudeThreadSummary> absorbedPredecessorThreadsByID;

    // Warm-up of the visible threads; raising the generation invalidates a running one.
    TaskHandle visibleThreadWarmTask;
    quint64 visibleThreadWarmGeneration = 0;

    // Image paths found in each thread's transcript, and a revision raised each time a thread's
    // list is replaced (absent means 0).
    QHash<QString, QStringList> historicalChatImagePaths;
    QHash<QString, int> chatImageRevisions;
};
