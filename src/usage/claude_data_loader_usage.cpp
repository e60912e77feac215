// The endpoint, session-usage and cost-statistics half of ClaudeDataLoader.

#include "agents/cli/provider_account_environment.h"
#include "model/when_ready.h"
#include "usage/claude_data_loader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

// An answer younger than this many milliseconds is served from the cache.
bool isFresh(const QDateTime &fetchedAt, const QDateTime &now, qint64 maxAgeMsecs)
{
    return Clock::elapsed(fetchedAt, now) < std::chrono::milliseconds(maxAgeMsecs);
}

constexpr qint64 minimumRequestSpacingMsecs = 60'000;
constexpr qint64 costCacheMsecs = 300'000;

template <typename T> std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

template <typename T> void fulfil(QPromise<T> &promise, T value)
{
    promise.addResult(std::move(value));
    promise.finish();
}

} // namespace

QFuture<ClaudeUsageEndpoint::Result> ClaudeDataLoader::fetchOAuthUsage(
    const std::optional<QString> &configDirectory, qint64 maxAgeSeconds)
{
    using namespace ClaudeUsageEndpoint;
    auto promise = startedPromise<Result>();
    QFuture<Result> future = promise->future();
    const QString key = credentialServiceName(configDirectory);
    const QDateTime now = m_clock.now();

    if (const auto cached = m_cachedAnswers.constFind(key);
        cached != m_cachedAnswers.constEnd() && isFresh(cached->fetchedAt, now, maxAgeSeconds * 1000)) {
        fulfil<Result>(*promise, Success{ cached->snapshot });
        return future;
    }
    if (const auto last = m_lastRequestAt.constFind(key);
        maxAgeSeconds > 0 && last != m_lastRequestAt.constEnd() && isFresh(*last, now, minimumRequestSpacingMsecs)) {
        fulfil<Result>(*promise, Unavailable{});
        return future;
    }
    m_lastRequestAt.insert(key, now);

    // The credentials file belongs to the CLI: read off this thread.
    const QFuture<std::optional<Credentials>> read
        = QtConcurrent::run([configDirectory] { return readCredentials(configDirectory); });
    thenWithin(this, read, [this, key, promise](std::optional<Credentials> credentials) {
        if (!credentials)
            return fulfil<Result>(*promise, Unavailable{});
        const ClaudePlan plan
            = ClaudePlans::fromSubscription(credentials->subscriptionType, credentials->rateLimitTier);
        const auto url = usageUrl(configuredBaseAddress());
        if (!url)
            return fulfil<Result>(*promise, Unavailable{});
        QNetworkReply *reply = m_network->get(makeRequest(*url, credentials->accessToken));
        connect(reply, &QNetworkReply::finished, this, [this, reply, key, promise, plan] {
            reply->deleteLater();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!status.isValid()) // no answer at all: a transport error or the time-out
                return finishFetch(key, promise, Unavailable{});
            finishFetch(key, promise, classifyResponse(status.toInt(), reply->readAll(), plan));
        });
    });
    return future;
}

void ClaudeDataLoader::finishFetch(const QString &key,
    const std::shared_ptr<QPromise<ClaudeUsageEndpoint::Result>> &promise, ClaudeUsageEndpoint::Result result)
{
    if (const auto *success = std::get_if<ClaudeUsageEndpoint::Success>(&result))
        m_cachedAnswers.insert(key, { success->snapshot, m_clock.now() });
    else if (std::holds_alternative<ClaudeUsageEndpoint::AuthInvalid>(result))
        m_cachedAnswers.remove(key);
    fulfil(*promise, std::move(result));
}

QFuture<ClaudeSessionUsageResult> ClaudeDataLoader::sessionUsage(const std::optional<QString> &configDirectory)
{
    auto promise = startedPromise<ClaudeSessionUsageResult>();
    thenWithin(this, fetchOAuthUsage(configDirectory, 60), [this, promise](ClaudeUsageEndpoint::Result result) {
        if (const auto *success = std::get_if<ClaudeUsageEndpoint::Success>(&result))
            return fulfil(*promise, { ClaudeSessionUsages::fromSnapshot(success->snapshot, m_clock.now()), false });
        fulfil(*promise, { std::nullopt, std::holds_alternative<ClaudeUsageEndpoint::AuthInvalid>(result) });
    });
    return promise->future();
}

QFuture<ClaudeSessionUsageResult> ClaudeDataLoader::activeSessionUsage(qint64 maxAgeSeconds)
{
    auto promise = startedPromise<ClaudeSessionUsageResult>();
    const std::optional<QString> configDirectory = ProviderAccountEnvironment::shared().claudeConfigDirectory();
    thenWithin(this, fetchOAuthUsage(configDirectory, maxAgeSeconds),
        [this, promise, configDirectory](ClaudeUsageEndpoint::Result result) {
            if (const auto *success = std::get_if<ClaudeUsageEndpoint::Success>(&result))
                return fulfil(*promise, { ClaudeSessionUsages::fromSnapshot(success->snapshot, m_clock.now()), false });
            if (std::holds_alternative<ClaudeUsageEndpoint::AuthInvalid>(result))
                return fulfil(*promise, { std::nullopt, true });
            m_workers.start([this, configDirectory, promise] {
                fulfil(*promise, { localSessionEstimate(configDirectory), false });
            });
        });
    return promise->future();
}

QFuture<std::optional<ClaudeEstimatedCostUsage>> ClaudeDataLoader::estimatedCostUsage()
{
    return QtConcurrent::run(&m_workers, [this] { return loadEstimatedCostUsage(); });
}

std::optional<ClaudeSessionUsage> ClaudeDataLoader::localSessionEstimate(const std::optional<QString> &configDirectory)
{
    const QDateTime now = m_clock.now();
    const ClaudeUsageEntries entries
        = loadAccountEntries(configDirectory, now.addSecs(-ClaudeSessionUsages::weekSeconds));
    if (entries.isEmpty())
        return std::nullopt;
    return ClaudeSessionUsages::localEstimate(entries, now, ClaudeSessionUsages::configuredPlan(configDirectory));
}

std::optional<ClaudeEstimatedCostUsage> ClaudeDataLoader::loadEstimatedCostUsage()
{
    const QDateTime now = m_clock.now();
    {
        const QMutexLocker lock(&m_mutex);
        if (m_cachedCost && isFresh(m_cachedCost->second, now, costCacheMsecs))
            return m_cachedCost->first;
    }
    const ClaudeUsageEntries entries = loadEntries(std::nullopt);
    auto usage = ClaudeCostStatistics::compute(entries, now, timeZone());
    if (usage) {
        const QMutexLocker lock(&m_mutex);
        m_cachedCost = { *usage, now };
    }
    return usage;
}
