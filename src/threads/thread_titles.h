#pragma once

#include "model/claude_thread_summary.h"

#include <QList>
#include <QString>

namespace ThreadTitles {

// The folders with every thread of the given id titled `title`; all else (order included) as it was.
QList<ClaudeThreadFolder> foldersRenamingThread(
    const QList<ClaudeThreadFolder> &folders, const QString &threadID, const QString &title);

} // namespace ThreadTitles

namespace ThreadTitles {

// The provisional title of a new chat from its first prompt: white space folded, the first five
// words joined by single blanks and an ellipsis when more follow; "New Thread" when there is no word.
QString pendingThreadTitle(const QString &prompt);

} // namespace ThreadTitles
