#include "usage/usage_statistics.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every case runs in a zone with daylight saving time: Berlin is UTC+1 in winter and UTC+2 from
// the last Sunday of March (02:00 → 03:00) to the last Sunday of October (03:00 → 02:00).
class UsageSnapshotTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_previousZone = qgetenv("TZ");
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    void TearDown() override
    {
        if (m_hadZone)
            qputenv("TZ", m_previousZone);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_previousZone;
    bool m_hadZone = false;
};

QDateTime utc(const char *iso)
{
    QDateTime date = QDateTime::fromString(QString::fromUtf8(iso), Qt::ISODate);
    date.setTimeSpec(Qt::UTC);
    return date;
}

QDateTime berlin(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

ClaudeThreadSummary thread(
    const QString &id, const QString &projectPath, const QDateTime &modifiedAt, qint64 messages = 1)
{
    ClaudeThreadSummary summary;
    summary.id = id;
    summary.title = u"Thread "_s + id;
    summary.projectPath = projectPath;
    summary.modifiedAt = modifiedAt;
    summary.messageCount = messages;
    return summary;
}

ClaudeThreadFolder folder(const QString &path, const QString &title, QList<ClaudeThreadSummary> threads)
{
    return { path, title, path, std::move(threads) };
}

} // namespace

TEST_F(UsageSnapshotTest, NoFolders)
{
    const QDateTime now = berlin(2025, 6, 18, 12);
    const UsageSnapshot snapshot = makeUsageSnapshot({}, now, 0);
    EXPECT_EQ(snapshot.totalSessions + snapshot.totalProjects + snapshot.totalMessages + snapshot.sessionsLast30Days
            + snapshot.messagesLast7Days + snapshot.activeToday + snapshot.estimatedWeeklyTokens,
        0);
    ASSERT_EQ(snapshot.dailyBuckets.size(), 30);
    EXPECT_EQ(snapshot.dailyBuckets.last().date, berlin(2025, 6, 18, 0));
    EXPECT_EQ(snapshot.dailyBuckets.first().date, berlin(2025, 5, 20, 0));
    ASSERT_EQ(snapshot.hourlyBuckets.size(), 24);
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_EQ(snapshot.hourlyBuckets[hour], (UsageSnapshot::HourBucket{ hour, 0 }));
    for (const auto &bucket : snapshot.dailyBuckets)
        EXPECT_EQ(bucket.value, 0);
    EXPECT_TRUE(snapshot.projectBuckets.isEmpty());
    EXPECT_TRUE(snapshot.recentSessions.isEmpty());
    EXPECT_EQ(snapshot.weeklyUsageFraction, 0);
    EXPECT_EQ(snapshot.sessionResetAt, berlin(2025, 6, 18, 15));
    EXPECT_EQ(snapshot.weeklyResetAt, berlin(2025, 6, 25, 10));
}

TEST_F(UsageSnapshotTest, WeekAndMonthCutoffs)
{
    const QDateTime now = berlin(2025, 6, 18, 12, 30);
    const QDateTime weekCutoff = berlin(2025, 6, 11, 12, 30);
    const QDateTime monthCutoff = berlin(2025, 5, 20, 0);
    const UsageSnapshot snapshot = makeUsageSnapshot(
        { folder(u"/p"_s, u"p"_s,
            { thread(u"a"_s, u"/p"_s, weekCutoff, 10), thread(u"b"_s, u"/p"_s, weekCutoff.addSecs(-1), 100),
                thread(u"c"_s, u"/p"_s, monthCutoff, 1000), thread(u"d"_s, u"/p"_s, monthCutoff.addSecs(-1), -5),
                thread(u"e"_s, u"/p"_s, berlin(2025, 6, 18, 0), 1) }) },
        now, 0);
    EXPECT_EQ(snapshot.messagesLast7Days, 11);
    EXPECT_EQ(snapshot.sessionsLast30Days, 4);
    EXPECT_EQ(snapshot.activeToday, 1);
    EXPECT_EQ(snapshot.totalMessages, 1111) << "a negative count counts as 0";
    EXPECT_EQ(snapshot.estimatedWeeklyTokens, 11 * 120);
    EXPECT_EQ(snapshot.dailyBuckets.first().value, 1);
    EXPECT_EQ(snapshot.dailyBuckets.last().value, 1);
}

// The subagents a session spawned are no sessions of their own: they count with the messages and
// the projects only.
TEST_F(UsageSnapshotTest, SessionsAreTheMainThreads)
{
    const QDateTime now = berlin(2025, 6, 18, 12, 30);
    ClaudeThreadSummary side = thread(u"side"_s, u"/p"_s, berlin(2025, 6, 18, 11), 4);
    side.kind = ClaudeThreadKind::Subagent;
    side.parentSessionID = u"main"_s;
    ClaudeThreadSummary other = thread(u"other"_s, u"/q"_s, berlin(2025, 6, 17, 9), 2);
    other.kind = ClaudeThreadKind::Subagent;
    const UsageSnapshot snapshot
        = makeUsageSnapshot({ folder(u"/p"_s, u"p"_s, { thread(u"main"_s, u"/p"_s, berlin(2025, 6, 18, 10), 6), side }),
                                folder(u"/q"_s, u"q"_s, { other }) },
            now, 0);
    EXPECT_EQ(snapshot.totalSessions, 1);
    EXPECT_EQ(snapshot.sessionsLast30Days, 1);
    EXPECT_EQ(snapshot.activeToday, 1);
    EXPECT_EQ(snapshot.dailyBuckets.last().value, 1);
    EXPECT_EQ(snapshot.dailyBuckets[28].value, 0);
    EXPECT_EQ(snapshot.hourlyBuckets[10].value, 1);
    EXPECT_EQ(snapshot.hourlyBuckets[11].value, 0);
    ASSERT_EQ(snapshot.recentSessions.size(), 1);
    EXPECT_EQ(snapshot.recentSessions.first().id, u"main"_s);
    EXPECT_EQ(snapshot.totalMessages, 12);
    EXPECT_EQ(snapshot.messagesLast7Days, 12);
    EXPECT_EQ(snapshot.totalProjects, 2);
}

TEST_F(UsageSnapshotTest, WeekCutoffAcrossClockChanges)
{
    // Seven days before 02:30 on 6 April is 02:30 on 30 March, which the clock skips: the cutoff is
    // the first reading after the skip, 03:00 CEST.
    const UsageSnapshot spring
        = makeUsageSnapshot({ folder(u"/p"_s, u"p"_s,
                                { thread(u"a"_s, u"/p"_s, utc("2025-03-30T01:00:00Z"), 1),
                                    thread(u"b"_s, u"/p"_s, utc("2025-03-30T00:59:59Z"), 10) }) },
            utc("2025-04-06T00:30:00Z"), 0);
    EXPECT_EQ(spring.messagesLast7Days, 1);

    // Seven days before 02:30 on 2 November is 02:30 on 26 October, which the clock reads twice:
    // the cutoff is the first, still in summer time.
    const UsageSnapshot autumn
        = makeUsageSnapshot({ folder(u"/p"_s, u"p"_s,
                                { thread(u"a"_s, u"/p"_s, utc("2025-10-26T00:30:00Z"), 1),
                                    thread(u"b"_s, u"/p"_s, utc("2025-10-26T00:29:59Z"), 10) }) },
            utc("2025-11-02T01:30:00Z"), 0);
    EXPECT_EQ(autumn.messagesLast7Days, 1);
}

TEST_F(UsageSnapshotTest, DaysAndHoursAreLocal)
{
    // 22:30 UTC on 30 March is 00:30 CEST on 31 March; 30 March itself has 23 hours.
    const QDateTime now = utc("2025-03-31T10:00:00Z");
    const UsageSnapshot snapshot = makeUsageSnapshot({ folder(u"/p"_s, u"p"_s,
                                                         { thread(u"a"_s, u"/p"_s, utc("2025-03-30T22:30:00Z")),
                                                             thread(u"b"_s, u"/p"_s, utc("2025-03-29T23:30:00Z")),
                                                             thread(u"c"_s, u"/p"_s, utc("2025-01-10T09:15:00Z")) }) },
        now, 0);
    ASSERT_EQ(snapshot.dailyBuckets.size(), 30);
    const auto &today = snapshot.dailyBuckets[29];
    const auto &yesterday = snapshot.dailyBuckets[28];
    EXPECT_EQ(today.date, utc("2025-03-30T22:00:00Z"));
    EXPECT_EQ(yesterday.date, utc("2025-03-29T23:00:00Z"));
    EXPECT_EQ(today.value, 1);
    EXPECT_EQ(yesterday.value, 1);
    EXPECT_EQ(snapshot.activeToday, 1);
    EXPECT_EQ(snapshot.hourlyBuckets[0].value, 2) << "00:30 CEST and 00:30 CET";
    EXPECT_EQ(snapshot.hourlyBuckets[10].value, 1) << "an old thread still counts by its hour";
}

TEST_F(UsageSnapshotTest, ProjectBuckets)
{
    const QDateTime now = berlin(2025, 6, 18, 12);
    const QDateTime when = berlin(2025, 6, 1, 9);
    QList<ClaudeThreadFolder> folders{
        folder(u"/b/Alpha"_s, u"Alpha"_s, { thread(u"1"_s, u"/b/Alpha"_s, when, 40) }),
        folder(u"/a/beta"_s, u"beta"_s,
            { thread(u"2"_s, u"/a/beta"_s, when, 25), thread(u"3"_s, u"/a/beta"_s, when, 15) }),
        folder(u"/src/app"_s, u"Backend"_s, { thread(u"4"_s, u"/src/app"_s, when, 20) }),
        // Threads may sit in a folder of another path; their project is named by its path.
        folder(u"/x"_s, u"X"_s,
            { thread(u"5"_s, u"/srv/tool/"_s, when, 10), thread(u"6"_s, u"/"_s, when, 5),
                thread(u"7"_s, u"/z/seven"_s, when, 2), thread(u"8"_s, u"/z/eight"_s, when, 0) }),
    };
    const UsageSnapshot snapshot = makeUsageSnapshot(folders, now, 0);
    QStringList ids;
    QStringList titles;
    for (const auto &bucket : snapshot.projectBuckets) {
        ids << bucket.id;
        titles << bucket.title;
    }
    EXPECT_EQ(ids, (QStringList{ u"/a/beta"_s, u"/b/Alpha"_s, u"/src/app"_s, u"/srv/tool/"_s, u"/"_s, u"/z/seven"_s }));
    EXPECT_EQ(titles, (QStringList{ u"beta"_s, u"Alpha"_s, u"Backend"_s, u"tool"_s, u"/"_s, u"seven"_s }));
    EXPECT_EQ(snapshot.projectBuckets[0], (UsageSnapshot::ProjectBucket{ u"/a/beta"_s, u"beta"_s, 40, 4800, 1 }));
    EXPECT_EQ(snapshot.projectBuckets[1].fraction, 1);
    EXPECT_EQ(snapshot.projectBuckets[2].fraction, 0.5);
    EXPECT_EQ(snapshot.totalProjects, 7);
    EXPECT_EQ(snapshot.totalSessions, 8);
}

TEST_F(UsageSnapshotTest, ZeroMessagesAndFractions)
{
    const QDateTime now = berlin(2025, 6, 18, 12);
    const UsageSnapshot idle
        = makeUsageSnapshot({ folder(u"/p"_s, u"P"_s, { thread(u"a"_s, u"/p"_s, now.addSecs(-60), 0) }) }, now, -0.2);
    ASSERT_EQ(idle.projectBuckets.size(), 1);
    EXPECT_EQ(idle.projectBuckets[0], (UsageSnapshot::ProjectBucket{ u"/p"_s, u"P"_s, 0, 0, 0 }));
    EXPECT_EQ(idle.estimatedWeeklyTokens, 0);
    EXPECT_EQ(idle.sessionUsageFraction, 0);

    const auto busy = [&](qint64 messages, double sessionFraction) {
        return makeUsageSnapshot(
            { folder(u"/p"_s, u"P"_s, { thread(u"a"_s, u"/p"_s, now, messages) }) }, now, sessionFraction);
    };
    EXPECT_EQ(busy(21000, 1.7).estimatedWeeklyTokens, 2520000);
    EXPECT_EQ(busy(21000, 1.7).weeklyUsageFraction, 1);
    EXPECT_EQ(busy(21000, 1.7).sessionUsageFraction, 1);
    EXPECT_DOUBLE_EQ(busy(10000, 0.3).weeklyUsageFraction, 0.48);
    EXPECT_DOUBLE_EQ(busy(10000, 0.3).sessionUsageFraction, 0.3);
}

TEST_F(UsageSnapshotTest, RecentSessionsLatestFirstInInputOrderOnTies)
{
    const QDateTime now = berlin(2025, 6, 18, 12);
    const QDateTime tie = berlin(2025, 6, 17, 8);
    const QList<ClaudeThreadFolder> folders{
        folder(
            u"/a"_s, u"A"_s, { thread(u"a1"_s, u"/a"_s, tie), thread(u"a2"_s, u"/a"_s, berlin(2025, 6, 10, 8), -3) }),
        folder(u"/b"_s, u"Bee"_s,
            { thread(u"b1"_s, u"/b"_s, tie), thread(u"b2"_s, u"/b"_s, berlin(2025, 6, 18, 9)),
                thread(u"b3"_s, u"/b"_s, tie), thread(u"b4"_s, u"/b"_s, berlin(2025, 1, 1, 8)) }),
    };
    const UsageSnapshot snapshot = makeUsageSnapshot(folders, now, 0);
    QStringList ids;
    for (const auto &session : snapshot.recentSessions)
        ids << session.id;
    EXPECT_EQ(ids, (QStringList{ u"b2"_s, u"a1"_s, u"b1"_s, u"b3"_s, u"a2"_s }));
    EXPECT_EQ(snapshot.recentSessions[0].projectTitle, u"Bee"_s);
    EXPECT_EQ(snapshot.recentSessions[0].title, u"Thread b2"_s);
    EXPECT_EQ(snapshot.recentSessions[4].messageCount, 0);
}

TEST_F(UsageSnapshotTest, ResetTimes)
{
    const struct {
        QDateTime now;
        QDateTime session;
        QDateTime weekly;
    } cases[] = {
        // Wednesday 18 June 2025.
        { berlin(2025, 6, 18, 14, 59, 59), berlin(2025, 6, 18, 15), berlin(2025, 6, 25, 10) },
        { berlin(2025, 6, 18, 15), berlin(2025, 6, 19, 15), berlin(2025, 6, 25, 10) },
        { berlin(2025, 6, 18, 9), berlin(2025, 6, 18, 15), berlin(2025, 6, 18, 10) },
        { berlin(2025, 6, 18, 10), berlin(2025, 6, 18, 15), berlin(2025, 6, 25, 10) },
        { berlin(2025, 6, 17, 23), berlin(2025, 6, 18, 15), berlin(2025, 6, 18, 10) },
        // Saturday before the clocks go forward: the next reset is 23 hours away.
        { berlin(2025, 3, 29, 16), utc("2025-03-30T13:00:00Z"), utc("2025-04-02T08:00:00Z") },
        // Across the change back to winter time.
        { berlin(2025, 10, 22, 11), berlin(2025, 10, 22, 15), utc("2025-10-29T09:00:00Z") },
    };
    for (const auto &c : cases) {
        const UsageSnapshot snapshot = makeUsageSnapshot({}, c.now, 0);
        EXPECT_EQ(snapshot.sessionResetAt, c.session) << qPrintable(c.now.toString(Qt::ISODate));
        EXPECT_EQ(snapshot.weeklyResetAt, c.weekly) << qPrintable(c.now.toString(Qt::ISODate));
    }
}

// The history's threads with the list's copies in their place: the list's message count and the
// folder's title as the list shows them, the threads the list leaves out, and a folder only the
// list has.
TEST(UsageHistoryFolders, TheListsThreadsReplaceTheirCopiesAndTheRestStay)
{
    const QDateTime day = utc("2026-03-02T10:00:00Z");
    const QList<ClaudeThreadFolder> history{
        { u"/w/a"_s, u"a"_s, u"/w/a"_s, { thread(u"new"_s, u"/w/a"_s, day, 2), thread(u"old"_s, u"/w/a"_s, day, 5) } },
        { u"/w/b"_s, u"b"_s, u"/w/b"_s, { thread(u"older"_s, u"/w/b"_s, day, 1) } },
    };
    const QList<ClaudeThreadFolder> listed{
        { u"/w/a"_s, u"Alpha"_s, u"/w/a"_s, { thread(u"new"_s, u"/w/a"_s, day, 4) } },
        { u"/w/c"_s, u"c"_s, u"/w/c"_s, { thread(u"started"_s, u"/w/c"_s, day, 1) } },
    };
    const QList<ClaudeThreadFolder> merged = usageHistoryFolders(listed, history);
    const auto describe = [](const QList<ClaudeThreadFolder> &folders) {
        QStringList lines;
        for (const ClaudeThreadFolder &folder : folders) {
            QStringList threads;
            for (const ClaudeThreadSummary &summary : folder.threads)
                threads.append(summary.id + u':' + QString::number(summary.messageCount));
            lines.append(folder.title + u' ' + threads.join(u','));
        }
        return lines;
    };
    EXPECT_EQ(describe(merged), (QStringList{ u"Alpha new:4,old:5"_s, u"b older:1"_s, u"c started:1"_s }));
    EXPECT_EQ(usageHistoryFolders(listed, {}), listed);
    EXPECT_EQ(makeUsageSnapshot(merged, day, 0).totalSessions, 4);
}
