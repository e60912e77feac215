#pragma once

#include "model/claude_thread_summary.h"

#include <QList>
#include <QString>

#include <optional>

// Renaming a chat from its context menu: which thread a menu names and what the title field starts
// with. Pure; any thread.
namespace ChatRename {

// The first thread with that id, walking the folders and their threads in order.
std::optional<ClaudeThreadSummary> threadWithID(const QList<ClaudeThreadFolder> &folders, const QString &threadID);

// The thread's title trimmed, first letter upper-cased.
QString initialTitle(const ClaudeThreadSummary &thread);

} // namespace ChatRename
