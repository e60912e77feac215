#pragma once

#include "model/claude_thread_summary.h"
#include "model/usage_snapshot.h"

#include <QDateTime>
#include <QList>

// The snapshot of the threads in `folders` at `now`. Days, hours and weekdays are those of the
// system's time zone, daylight saving time included; negative message counts count as 0. The
// sessions (their totals, days, hours and the recent ones) are the main threads: a subagent's
// thread counts only with the messages and projects.
UsageSnapshot makeUsageSnapshot(const QList<ClaudeThreadFolder> &folders, const QDateTime &now, double sessionFraction);

// Every thread of the history (a listing of all transcripts) with the thread list's threads in place
// of their copies (the same id): what the list shows of a thread now (a message just written, its
// title) counts at once, and the threads the list leaves out (older than its visibility limits)
// count too. Folders are those of the history, titled as the list titles them, then the list's
// folders the history lacks.
QList<ClaudeThreadFolder> usageHistoryFolders(
    const QList<ClaudeThreadFolder> &listed, const QList<ClaudeThreadFolder> &history);
