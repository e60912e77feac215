#pragma once

#include "model/claude_thread_summary.h"
#include "model/usage_snapshot.h"

#include <QDateTime>
#include <QList>

// The snapshot of the threads in `folders` at `now`. Days, hours and weekdays are those of the
// system's time zone, daylight saving time included; negative message counts count as 0.
UsageSnapshot makeUsageSnapshot(const QList<ClaudeThreadFolder> &folders, const QDateTime &now, double sessionFraction);
