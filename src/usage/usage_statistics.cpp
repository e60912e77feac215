#include "usage/usage_statistics.h"

#include "model/path_text.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <ctime>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The wall-clock reading of an instant in local time, as a UTC date-time for comparing readings.
QDateTime localReading(const QDateTime &instant)
{
    const QDateTime local = instant.toLocalTime();
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

// The instant at which the local clock reads `time` on `date`. When the clock is set back and
// reads it twice, the first; when it skips the reading, the first reading after the skip.
std::optional<QDateTime> localInstant(QDate date, QTime time)
{
    const QDateTime wall(date, time, Qt::UTC);
    const QDateTime dayBefore(date.addDays(-1), time, Qt::LocalTime);
    const QDateTime dayAfter(date.addDays(1), time, Qt::LocalTime);
    if (!dayBefore.isValid() || !dayAfter.isValid())
        return std::nullopt;
    const int offsets[]
        = { dayBefore.offsetFromUtc(), QDateTime(date, time, Qt::LocalTime).offsetFromUtc(), dayAfter.offsetFromUtc() };
    std::optional<QDateTime> first;
    for (const int offset : offsets) {
        const QDateTime instant = wall.addSecs(-offset);
        if (localReading(instant) == wall && (!first || instant < *first))
            first = instant;
    }
    if (first)
        return first;

    // Skipped: search the hour or so between the two offsets for the first later reading.
    const auto [smallest, largest] = std::minmax({ offsets[0], offsets[2] });
    qint64 earlier = wall.addSecs(-largest).toSecsSinceEpoch();
    qint64 later = wall.addSecs(-smallest).toSecsSinceEpoch();
    if (localReading(QDateTime::fromSecsSinceEpoch(later, Qt::UTC)) <= wall)
        return std::nullopt;
    while (later - earlier > 1) {
        const qint64 middle = earlier + (later - earlier) / 2;
        if (localReading(QDateTime::fromSecsSinceEpoch(middle, Qt::UTC)) > wall)
            later = middle;
        else
            earlier = middle;
    }
    return QDateTime::fromSecsSinceEpoch(later, Qt::UTC);
}

qint64 messagesOf(const ClaudeThreadSummary &thread)
{
    return std::max<qint64>(0, thread.messageCount);
}

double clampedFraction(double value)
{
    return value <= 0 ? 0 : std::min(value, 1.0);
}

} // namespace

QList<ClaudeThreadFolder> usageHistoryFolders(
    const QList<ClaudeThreadFolder> &listed, const QList<ClaudeThreadFolder> &history)
{
    if (history.isEmpty())
        return listed;
    QSet<QString> listedIDs;
    QHash<QString, const ClaudeThreadFolder *> listedFolders;
    for (const ClaudeThreadFolder &folder : listed) {
        listedFolders.insert(folder.projectPath, &folder);
        for (const ClaudeThreadSummary &thread : folder.threads)
            listedIDs.insert(thread.id);
    }
    QList<ClaudeThreadFolder> merged;
    merged.reserve(history.size() + listed.size());
    QSet<QString> mergedPaths;
    for (const ClaudeThreadFolder &folder : history) {
        ClaudeThreadFolder copy{ folder.id, folder.title, folder.projectPath, {} };
        if (const ClaudeThreadFolder *shown = listedFolders.value(folder.projectPath)) {
            copy.title = shown->title;
            copy.threads = shown->threads;
        }
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (!listedIDs.contains(thread.id))
                copy.threads.append(thread);
        }
        mergedPaths.insert(folder.projectPath);
        merged.append(std::move(copy));
    }
    for (const ClaudeThreadFolder &folder : listed) {
        if (!mergedPaths.contains(folder.projectPath))
            merged.append(folder);
    }
    return merged;
}

UsageSnapshot makeUsageSnapshot(const QList<ClaudeThreadFolder> &folders, const QDateTime &now, double sessionFraction)
{
    // The threads are pointed at, not copied: a long history has thousands.
    QList<const ClaudeThreadSummary *> threads;
    QHash<QString, QString> folderTitles;
    for (const ClaudeThreadFolder &folder : folders) {
        for (const ClaudeThreadSummary &thread : folder.threads)
            threads.append(&thread);
        if (!folderTitles.contains(folder.projectPath))
            folderTitles.insert(folder.projectPath, folder.title);
    }
    const auto projectTitle = [&](const QString &projectPath) {
        if (const auto found = folderTitles.constFind(projectPath); found != folderTitles.constEnd())
            return *found;
        const QString last = PathText::lastPathComponent(projectPath);
        return last.isEmpty() ? projectPath : last;
    };

    const QDateTime nowLocal = now.toLocalTime();
    const QDate today = nowLocal.date();
    UsageSnapshot snapshot;

    // A session is a main transcript: the subagents a session spawned count with its messages and
    // project, not as sessions of their own.
    QSet<QString> projects;
    for (const ClaudeThreadSummary *thread : std::as_const(threads)) {
        projects.insert(thread->projectPath);
        snapshot.totalMessages += messagesOf(*thread);
        if (thread->kind == ClaudeThreadKind::Primary)
            ++snapshot.totalSessions;
    }
    snapshot.totalProjects = projects.size();

    const QDateTime weekCutoff = localInstant(today.addDays(-7), nowLocal.time()).value_or(now);
    const QDateTime monthCutoff = today.addDays(-29).startOfDay(Qt::LocalTime);
    QHash<QDate, qint64> threadsPerDay;
    QList<qint64> threadsPerHour(24, 0);
    // Instants compared as milliseconds: comparing with a local-time QDateTime converts it (and
    // reads the system's zone) on every comparison.
    const qint64 weekCutoffMsecs = weekCutoff.toMSecsSinceEpoch();
    const bool monthCutoffValid = monthCutoff.isValid();
    const qint64 monthCutoffMsecs = (monthCutoffValid ? monthCutoff : now).toMSecsSinceEpoch();
    // The local date and hour of each instant from the C library: QDateTime::toLocalTime() reads
    // the system's zone again on every call. The zone is read once here.
    tzset();
    for (const ClaudeThreadSummary *thread : std::as_const(threads)) {
        const QDateTime &modified = thread->modifiedAt;
        const bool valid = modified.isValid();
        const qint64 modifiedMsecs = valid ? modified.toMSecsSinceEpoch() : 0;
        if (valid && modifiedMsecs >= weekCutoffMsecs)
            snapshot.messagesLast7Days += messagesOf(*thread);
        if (thread->kind != ClaudeThreadKind::Primary)
            continue;
        if (valid && modifiedMsecs >= monthCutoffMsecs)
            ++snapshot.sessionsLast30Days;
        std::pair<QDate, int> local{ QDate(), -1 };
        if (valid) {
            const time_t seconds = time_t(modifiedMsecs >= 0 ? modifiedMsecs / 1000 : (modifiedMsecs - 999) / 1000);
            tm parts{};
            if (localtime_r(&seconds, &parts)) {
                local = { QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday), parts.tm_hour };
            } else {
                const QDateTime modifiedLocal = modified.toLocalTime();
                local = { modifiedLocal.date(), modifiedLocal.time().hour() };
            }
        }
        if (local.first == today)
            ++snapshot.activeToday;
        ++threadsPerDay[local.first];
        if (const int hour = local.second; hour >= 0 && hour < 24)
            ++threadsPerHour[hour];
    }

    for (int offset = -29; offset <= 0; ++offset) {
        const QDate day = today.addDays(offset);
        const QDateTime start = day.startOfDay(Qt::LocalTime);
        if (day.isValid() && start.isValid())
            snapshot.dailyBuckets.append({ start, threadsPerDay.value(day) });
    }
    for (int hour = 0; hour < 24; ++hour)
        snapshot.hourlyBuckets.append({ hour, threadsPerHour[hour] });

    QHash<QString, qint64> messagesPerProject;
    for (const ClaudeThreadSummary *thread : std::as_const(threads))
        messagesPerProject[thread->projectPath] += messagesOf(*thread);
    qint64 busiest = 1;
    for (const qint64 sum : std::as_const(messagesPerProject))
        busiest = std::max(busiest, sum);
    QStringList projectOrder = messagesPerProject.keys();
    std::sort(projectOrder.begin(), projectOrder.end());
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(projectOrder.begin(), projectOrder.end(), [&](const QString &a, const QString &b) {
        const qint64 sumA = messagesPerProject.value(a);
        const qint64 sumB = messagesPerProject.value(b);
        if (sumA != sumB)
            return sumA > sumB;
        return collator.compare(a, b) < 0;
    });
    for (const QString &path : projectOrder.mid(0, 6)) {
        const qint64 sum = messagesPerProject.value(path);
        snapshot.projectBuckets.append({ path, projectTitle(path), sum, sum * UsageSnapshot::tokensPerMessage,
            std::min(1.0, static_cast<double>(sum) / static_cast<double>(busiest)) });
    }

    QList<const ClaudeThreadSummary *> latest;
    for (const ClaudeThreadSummary *thread : std::as_const(threads)) {
        if (thread->kind == ClaudeThreadKind::Primary)
            latest.append(thread);
    }
    std::stable_sort(latest.begin(), latest.end(),
        [](const ClaudeThreadSummary *a, const ClaudeThreadSummary *b) { return a->modifiedAt > b->modifiedAt; });
    for (const ClaudeThreadSummary *thread : latest.mid(0, 5)) {
        snapshot.recentSessions.append(
            { thread->id, thread->title, projectTitle(thread->projectPath), thread->modifiedAt, messagesOf(*thread) });
    }

    snapshot.estimatedWeeklyTokens = snapshot.messagesLast7Days * UsageSnapshot::tokensPerMessage;
    snapshot.weeklyUsageFraction = clampedFraction(
        static_cast<double>(snapshot.estimatedWeeklyTokens) / static_cast<double>(UsageSnapshot::weeklyTokenBudget));
    snapshot.sessionUsageFraction = clampedFraction(sessionFraction);

    const QTime sessionReset(15, 0);
    const QDateTime todaysReset = localInstant(today, sessionReset).value_or(now);
    snapshot.sessionResetAt
        = todaysReset > now ? todaysReset : localInstant(today.addDays(1), sessionReset).value_or(todaysReset);

    snapshot.weeklyResetAt = now;
    for (int days = 0; days <= 7; ++days) {
        const QDate day = today.addDays(days);
        if (day.dayOfWeek() != Qt::Wednesday)
            continue;
        if (const auto reset = localInstant(day, QTime(10, 0)); reset && *reset > now) {
            snapshot.weeklyResetAt = *reset;
            break;
        }
    }
    return snapshot;
}
