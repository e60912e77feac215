#pragma once

#include "model/ai_provider.h"
#include "model/claude_thread_summary.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Where the agents keep their session transcripts, and the listing of every
// transcript found there as thread summaries grouped by project. The listing
// keeps the thread-summary cache, so a transcript that has not changed since
// the last listing is never opened.
namespace ClaudeStorageService {

// The Claude Code projects roots: the one under CLAUDE_CONFIG_DIR (when set and
// not blank) first, then ~/.claude/projects; one root when both are the same
// folder.
QStringList claudeProjectsDirectory();
// The Codex sessions folder: under CODEX_HOME when set and not blank, else
// ~/.codex/sessions.
QString codexSessionsDirectory();

using ThreadListProgress = std::function<void(const QList<ClaudeThreadFolder> &)>;
// Monotonic milliseconds; injectable so that tests control when interim reports
// are due.
using ListingClock = std::function<qint64()>;

// Lists every Claude Code session, subagent transcript and Codex rollout as
// thread folders (by project, folders by title, threads newest first), reading
// only the transcripts that changed since the cache was written, and replaces
// the cache. Files modified before modifiedSince are neither listed nor cached.
// onProgress receives complete interim lists at most every 0.5 s, on the
// calling thread. Synchronous and slow on a cold cache: call it off the GUI
// thread (startThreadListing).
QList<ClaudeThreadFolder> loadThreadSummaries(const std::optional<QDateTime> &modifiedSince = std::nullopt,
    const ThreadListProgress &onProgress = {}, const ListingClock &clock = {});

// loadThreadSummaries on a worker thread of the global pool; onProgress is
// called on that thread.
QFuture<QList<ClaudeThreadFolder>> startThreadListing(
    const std::optional<QDateTime> &modifiedSince = std::nullopt, ThreadListProgress onProgress = {});

} // namespace ClaudeStorageService
