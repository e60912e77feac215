#include "usage/usage_statistics.h"

#include "model/path_text.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>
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

UsageSnapshot makeUsageSnapshot(const QList<ClaudeThreadFolder> &folders, const QDateTime &now, double sessionFraction)
{
    QList<ClaudeThreadSummary> threads;
    QHash<QString, QString> folderTitles;
    for (const ClaudeThreadFolder &folder : folders) {
        threads.append(folder.threads);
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

    QSet<QString> projects;
    for (const ClaudeThreadSummary &thread : threads) {
        projects.insert(thread.projectPath);
        snapshot.totalMessages += messagesOf(thread);
    }
    snapshot.totalSessions = threads.size();
    snapshot.totalProjects = projects.size();

    const QDateTime weekCutoff = localInstant(today.addDays(-7), nowLocal.time()).value_or(now);
    const QDateTime monthCutoff = today.addDays(-29).startOfDay(Qt::LocalTime);
    QHash<QDate, qint64> threadsPerDay;
    QList<qint64> threadsPerHour(24, 0);
    for (const ClaudeThreadSummary &thread : threads) {
        if (thread.modifiedAt >= weekCutoff)
            snapshot.messagesLast7Days += messagesOf(thread);
        if (monthCutoff.isValid() ? thread.modifiedAt >= monthCutoff : thread.modifiedAt >= now)
            ++snapshot.sessionsLast30Days;
        const QDateTime modifiedLocal = thread.modifiedAt.toLocalTime();
        if (modifiedLocal.date() == today)
            ++snapshot.activeToday;
        ++threadsPerDay[modifiedLocal.date()];
        if (const int hour = modifiedLocal.time().hour(); hour >= 0 && hour < 24)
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
    for (const ClaudeThreadSummary &thread : threads)
        messagesPerProject[thread.projectPath] += messagesOf(thread);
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

    QList<ClaudeThreadSummary> latest = threads;
    std::stable_sort(latest.begin(), latest.end(),
        [](const ClaudeThreadSummary &a, const ClaudeThreadSummary &b) { return a.modifiedAt > b.modifiedAt; });
    for (const ClaudeThreadSummary &thread : latest.mid(0, 5)) {
        snapshot.recentSessions.append(
            { thread.id, thread.title, projectTitle(thread.projectPath), thread.modifiedAt, messagesOf(thread) });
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
