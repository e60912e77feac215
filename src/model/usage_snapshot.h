#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// A summary of the user's activity computed from the thread list alone: sessions, projects and
// messages, activity per day and hour, the busiest projects, the latest sessions, and a rough
// token estimate with the times the usage windows reset. Never saved.
struct UsageSnapshot {
    // One calendar day; identified by `date`.
    struct DailyBucket {
        QDateTime date; // the start of the day in local time
        qint64 value = 0; // threads last modified that day
        bool operator==(const DailyBucket &) const = default;
    };
    // One hour of the day; identified by `hour`.
    struct HourBucket {
        qint64 hour = 0; // 0 to 23
        qint64 value = 0; // threads last modified in that hour, on any day
        bool operator==(const HourBucket &) const = default;
    };
    // One project; identified by `id`.
    struct ProjectBucket {
        QString id; // the project path
        QString title; // the project's display name
        qint64 value = 0; // its message total
        qint64 estimatedTokens = 0;
        double fraction = 0; // relative to the busiest project, 0 to 1
        bool operator==(const ProjectBucket &) const = default;
    };
    // One thread; identified by `id`.
    struct RecentSession {
        QString id;
        QString title;
        QString projectTitle;
        QDateTime modifiedAt;
        qint64 messageCount = 0;
        bool operator==(const RecentSession &) const = default;
    };

    static constexpr qint64 tokensPerMessage = 120;
    static constexpr qint64 weeklyTokenBudget = 2500000;

    qint64 totalSessions = 0;
    qint64 totalProjects = 0; // distinct project paths
    qint64 totalMessages = 0;
    qint64 sessionsLast30Days = 0; // modified since the start of the day 29 days before today
    qint64 messagesLast7Days = 0; // of threads modified in the last 7 days
    qint64 activeToday = 0;
    qint64 estimatedWeeklyTokens = 0;
    double sessionUsageFraction = 0;
    double weeklyUsageFraction = 0;
    QDateTime sessionResetAt; // the next 15:00 local time
    QDateTime weeklyResetAt; // the next Wednesday 10:00 local time
    QList<DailyBucket> dailyBuckets; // the last 30 days, oldest first
    QList<HourBucket> hourlyBuckets; // hours 0 to 23
    QList<ProjectBucket> projectBuckets; // up to 6, most messages first
    QList<RecentSession> recentSessions; // up to 5, latest first

    bool operator==(const UsageSnapshot &) const = default;
};

size_t qHash(const UsageSnapshot::DailyBucket &bucket, size_t seed = 0);
size_t qHash(const UsageSnapshot::HourBucket &bucket, size_t seed = 0);
size_t qHash(const UsageSnapshot::ProjectBucket &bucket, size_t seed = 0);
size_t qHash(const UsageSnapshot::RecentSession &session, size_t seed = 0);
