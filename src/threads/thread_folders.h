#pragma once

#include "model/claude_thread_summary.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Folder helpers of the thread list.
namespace ThreadFolders {

// One empty folder per path the user added, titled by the path's last component (the whole path
// when that is empty); in no particular order.
QList<ClaudeThreadFolder> userAddedFolders(const QSet<QString> &paths);

// The ids of the thread and of up to three threads on each side of it in the folder, in list
// order; empty when the thread is not in the folder. Their messages are loaded ahead of time.
QStringList neighbourThreadIDs(const ClaudeThreadFolder &folder, const QString &threadID);

} // namespace ThreadFolders
