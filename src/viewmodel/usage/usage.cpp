#include "viewmodel/usage/usage.h"

#include "accounts/account_folders.h"
#include "accounts/provider_account_store.h"
#include "agents/cli/provider_account_environment.h"
#include "model/when_ready.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "usage/claude_data_loader.h"
#include "usage/usage_statistics.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/services/services.h"

#include <QDir>
#include <QTimeZone>

#include <utility>

Usage::Usage(const Services &services, QObject *window)
    : m_services(services)
    , m_clock(*services.clock)
    , m_window(window)
    , m_loader(std::make_unique<ClaudeDataLoader>(*services.clock))
    , m_answers(std::make_unique<QObject>())
{
    // The next start reads only the logs that changed since this one's loads.
    m_loader->useSavedRecords(AppPaths::dataPath(QStringLiteral("usage-records.bin")));
    updateUsageSnapshot();
    refreshUsageData = [this](bool includeCost, bool fresh, std::function<void()> finished) {
        refreshFromEngine(includeCost, fresh, std::move(finished));
    };
}

Usage::~Usage()
{
    m_answers.reset();
}

void Usage::requestRefresh(bool includeCost, bool fresh)
{
    if (m_state.isRefreshingUsageData.get()) {
        // Asked for what the running refresh does not read: one follow-up reads all of it.
        const UsageState::RefreshRequest &running = m_state.runningUsageRefresh;
        if ((includeCost && !running.includeCost) || (fresh && !running.fresh)) {
            UsageState::RefreshRequest &pending = m_state.pendingUsageRefresh.emplace(
                m_state.pendingUsageRefresh.value_or(UsageState::RefreshRequest{}));
            pending.includeCost = pending.includeCost || includeCost;
            pending.fresh = pending.fresh || fresh;
        }
        return;
    }
    m_state.runningUsageRefresh = { includeCost, fresh };
    m_state.isRefreshingUsageData.set(true);
    const auto finished = [this, window = m_window] {
        if (!window)
            return;
        m_state.isRefreshingUsageData.set(false);
        if (const auto pending = std::exchange(m_state.pendingUsageRefresh, std::nullopt))
            requestRefresh(pending->includeCost, pending->fresh);
    };
    if (!refreshUsageData)
        return finished();
    refreshUsageData(includeCost, fresh, finished);
}

void Usage::refreshFromEngine(bool includeCost, bool fresh, std::function<void()> finished)
{
    // The reads run side by side; the refresh ends with the last of them.
    // The history is listed once, and again on a fresh refresh: the sidebar's listings keep it
    // current meanwhile (a transcript written since is newer than its visibility age, so listed
    // there), and listing it all again would read every older transcript the sidebar's listing
    // leaves out of the summary cache.
    const bool listsHistory = includeCost && m_services.transcripts && (fresh || !m_state.historyThreadFolders);
    auto pending
        = std::make_shared<int>(1 + (includeCost ? 1 : 0) + (listsHistory ? 1 : 0) + (readCodexRateLimits ? 1 : 0));
    auto done = [this, pending, finished = std::move(finished)] {
        if (--*pending > 0)
            return;
        if (m_state.claudeUsageAuthRefused)
            scheduleAuthRetry();
        else
            m_state.hasLoadedUsageData.set(true);
        finished();
    };

    // The logs of every account are read, each account's folder as the store has it now.
    m_loader->setConfigDirectories(accountConfigDirectories());
    // The accounts the reads go through: the active ones as the refresh starts.
    const std::optional<QString> claudeFolder = ProviderAccountEnvironment::shared().claudeConfigDirectory();
    const std::optional<QString> codexFolder = ProviderAccountEnvironment::shared().codexHome();
    whenReady(m_answers.get(), m_loader->activeSessionUsage(fresh ? 0 : answerMaxAgeSeconds),
        [this, done, claudeFolder](const std::optional<ClaudeSessionUsageResult> &result) {
            m_state.claudeUsageAuthRefused = result && result->authRefused;
            if (result) {
                m_state.claudeUsageAccountFolder = claudeFolder;
                applyClaudeUsage(result->usage);
            }
            done();
        });
    if (includeCost) {
        whenReady(m_answers.get(), m_loader->estimatedCostUsage(),
            [this, done](const std::optional<std::optional<ClaudeEstimatedCostUsage>> &cost) {
                if (cost && *cost)
                    return applyEstimatedCost(**cost, done);
                m_state.hasLoadedEstimatedCost.set(true); // the logs hold no usage
                done();
            });
    }
    if (listsHistory) {
        BackgroundJob::run(
            m_answers.get(),
            [transcripts = m_services.transcripts] { return transcripts->loadThreadSummaries(std::nullopt, {}); },
            [this, done](const QList<ClaudeThreadFolder> &history) {
                m_state.historyThreadFolders = usageHistoryFolders(m_state.listedThreadFolders, history);
                updateUsageSnapshot();
                done();
            });
    }
    if (readCodexRateLimits) {
        BackgroundJob::run(m_answers.get(), readCodexRateLimits,
            [this, done, codexFolder](const std::optional<CodexRateLimitUsage> &limits) {
                if (limits)
                    m_state.codexRateLimitsAccountFolder = codexFolder;
                applyCodexRateLimits(limits);
                done();
            });
    }
}

QStringList Usage::accountConfigDirectories() const
{
    QStringList folders;
    const ProviderAccountStore *store = m_services.accountStore ? m_services.accountStore() : nullptr;
    if (!store)
        return folders;
    for (const ProviderAccount &account : store->accounts(AccountProvider::Claude)) {
        if (const std::optional<QString> folder = AccountFolders::accountConfigDirectory(account))
            folders.append(*folder);
    }
    return folders;
}

void Usage::applyEstimatedCost(const ClaudeEstimatedCostUsage &cost, std::function<void()> done)
{
    // A cached record comes back with its old asOf: nothing to publish, nothing to recompute.
    const auto &current = m_state.estimatedCostUsage.get();
    if (current && current->asOf == cost.asOf && m_state.dashboardAggregates.get()) {
        m_state.hasLoadedEstimatedCost.set(true);
        return done();
    }
    BackgroundJob::run(
        m_answers.get(),
        [cost, zone = m_loader->timeZone(), home = QDir::homePath()] {
            return UsageTokenHeatmap::aggregate(cost, zone, home);
        },
        [this, cost, done](std::shared_ptr<const UsageDashboardAggregates> aggregates) {
            m_state.dashboardAggregates.set(std::move(aggregates));
            m_state.estimatedCostUsage.set(cost);
            m_state.hasLoadedEstimatedCost.set(true);
            done();
        });
}

void Usage::applyClaudeUsage(const std::optional<ClaudeSessionUsage> &usage)
{
    if (usage == m_state.claudeSessionUsage.get())
        return;
    m_state.claudeSessionUsage.set(usage);
    m_state.claudeUsageLastUpdatedAt.set(m_clock.now());
}

void Usage::applyCodexRateLimits(const std::optional<CodexRateLimitUsage> &usage)
{
    // A read that could not tell keeps the figures shown.
    if (!usage || usage == m_state.codexRateLimitUsage.get())
        return;
    m_state.codexRateLimitUsage.set(usage);
    m_state.codexUsageLastUpdatedAt.set(m_clock.now());
}

void Usage::requestFreshRefreshUnlessRecent(std::chrono::milliseconds interval)
{
    std::optional<QDateTime> &last = m_state.lastFreshUsageRefreshAt;
    const QDateTime now = m_clock.now();
    if (last && Clock::elapsed(*last, now) < interval)
        return;
    last = now;
    requestRefresh(false, true);
}

void Usage::abandonAuthRetry()
{
    m_state.usageAuthRetryTask.cancel();
    m_state.usageAuthRetryTask = {};
    m_state.isAwaitingUsageTokenRefresh.set(false);
}

void Usage::setListedThreads(const QList<ClaudeThreadFolder> &folders)
{
    m_state.listedThreadFolders = folders;
    if (m_state.historyThreadFolders)
        m_state.historyThreadFolders = usageHistoryFolders(folders, *m_state.historyThreadFolders);
    updateUsageSnapshot();
}

void Usage::updateUsageSnapshot()
{
    m_state.usageSnapshot.set(
        makeUsageSnapshot(m_state.historyThreadFolders.value_or(m_state.listedThreadFolders), m_clock.now(), 0));
}

void Usage::scheduleAuthRetry()
{
    m_state.usageAuthRetryTask.cancel();
    m_state.isAwaitingUsageTokenRefresh.set(true);
    m_state.usageAuthRetryTask = TaskHandle::start();
    retryClaudeUsage(m_state.usageAuthRetryTask, authRetryFirstDelay, 0);
}

void Usage::retryClaudeUsage(const TaskHandle &task, std::chrono::milliseconds delay, int attempt)
{
    TaskHandle waiting = task;
    waiting.waitOn(m_clock.singleShot(delay, m_answers.get(), [this, task, delay, attempt] {
        if (task.isCancelled())
            return;
        // Asked afresh each time: a cached or spaced-out answer would say nothing of the new login.
        whenReady(m_answers.get(), m_loader->activeSessionUsage(0),
            [this, task, delay, attempt](const std::optional<ClaudeSessionUsageResult> &result) {
                if (task.isCancelled())
                    return;
                if (result && !result->authRefused) {
                    m_state.claudeUsageAuthRefused = false;
                    m_state.claudeUsageAccountFolder = ProviderAccountEnvironment::shared().claudeConfigDirectory();
                    applyClaudeUsage(result->usage);
                    return endAuthRetry(task);
                }
                if (attempt + 1 >= authRetryAttempts)
                    return endAuthRetry(task);
                retryClaudeUsage(task, std::min(delay * 2, authRetryMaxDelay), attempt + 1);
            });
    }));
}

void Usage::endAuthRetry(TaskHandle task)
{
    task.finish();
    if (m_state.usageAuthRetryTask == task)
        m_state.usageAuthRetryTask = {};
    m_state.hasLoadedUsageData.set(true);
    m_state.isAwaitingUsageTokenRefresh.set(false);
}
