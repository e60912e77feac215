#pragma once

#include "viewmodel/usage/usage_state.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ClaudeDataLoader;
class Clock;
struct Services;

// The usage figures' refreshes: one at a time; what a request during one asks beyond it (the cost, a
// fresh read) is read by one refresh right after it.
// A refresh reads the active Claude account's session usage (an answer of the last minute is
// reused unless the refresh is fresh), with includeCost the estimated cost of the logs, and the
// Codex rate limits (`readCodexRateLimits`, on a thread of its own; none while it is unset). Each
// figure's time stamp moves only when the figure changed. The first refresh with the cost (and a
// fresh one) also lists every thread of the history, so that the usage snapshot counts the threads
// the thread list leaves out (its visibility limits are a view of the list, not of the history);
// the thread list's later changes are folded into that history. The logs of every Claude
// account of the process's account store are read. A refused Claude read (the login is no
// longer valid) is asked again after 2, 4, 8, 16 and 30 s, then given up; the usage counts as
// loaded only once that retry has ended. The only writer of UsageState. GUI thread.
class Usage
{
public:
    // Takes the clock, the transcripts and the account store of the services, which outlive it.
    Usage(const Services &services, QObject *window);
    ~Usage();

    const UsageState &state() const { return m_state; }

    // Starts a usage refresh (the cost only with includeCost; a fresh read instead of a recent
    // cache); while one runs, one more follows it when this asks for more than it reads.
    void requestRefresh(bool includeCost, bool fresh);
    // A fresh refresh without the cost, unless one was asked for this way less than `interval`
    // ago (a clock set back counts as recent too).
    void requestFreshRefreshUnlessRecent(std::chrono::milliseconds interval);
    // The retry of a refused read is given up (the sign-in is checked anew).
    void abandonAuthRetry();
    // The thread list as it shows now: the usage snapshot counts its threads, and those of the
    // history that it leaves out.
    void setListedThreads(const QList<ClaudeThreadFolder> &folders);

    // Blocking: the Codex rate limits of the active account; none when they cannot be read.
    std::function<std::optional<CodexRateLimitUsage>()> readCodexRateLimits;
    // Refreshes the figures and calls `finished` on the GUI thread; the usage engine's read
    // (refreshFromEngine) unless replaced.
    std::function<void(bool includeCost, bool fresh, std::function<void()> finished)> refreshUsageData;

    // How old a session-usage answer may be for a refresh that is not fresh.
    static constexpr qint64 answerMaxAgeSeconds = 60;
    // The retry after a refused read: the first wait, its cap (each wait doubles the one before)
    // and the number of reads.
    static constexpr std::chrono::milliseconds authRetryFirstDelay{ 2000 };
    static constexpr std::chrono::milliseconds authRetryMaxDelay{ 30000 };
    static constexpr int authRetryAttempts = 5;

private:
    void refreshFromEngine(bool includeCost, bool fresh, std::function<void()> finished);
    // The configuration folders of the store's extra Claude accounts.
    QStringList accountConfigDirectories() const;
    void updateUsageSnapshot();
    void applyEstimatedCost(const ClaudeEstimatedCostUsage &cost, std::function<void()> done);
    void applyClaudeUsage(const std::optional<ClaudeSessionUsage> &usage);
    void applyCodexRateLimits(const std::optional<CodexRateLimitUsage> &usage);
    void scheduleAuthRetry();
    void retryClaudeUsage(const TaskHandle &task, std::chrono::milliseconds delay, int attempt);
    void endAuthRetry(TaskHandle task);

    UsageState m_state;
    const Services &m_services;
    Clock &m_clock;
    QPointer<QObject> m_window;
    std::unique_ptr<ClaudeDataLoader> m_loader;
    // Parent of the watchers of the loader's answers: gone before the loader.
    std::unique_ptr<QObject> m_answers;
};
