#include "built_features.h"
#include "edit_and_usage_fixtures.h"
#include "loopback_http_server.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "test_ports.h"
#include "thread_list_fixture.h"
#include "usage/claude_usage_endpoint.h"
#include "viewmodel/usage/usage.h"
#include "viewmodel/usage/usage_dashboard_view_model.h"
#include "viewmodel/usage/usage_view_model.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The usage feature and its face, where the Claude logs (in the scratch home's projects folder)
// hold usage of the last hours and Codex reports its rate limits.
class UsageRefresh : public testing::Test
{
protected:
    UsageRefresh()
    {
        writeRecentUsageLog(ports.clock->now());
        feature.readCodexRateLimits = [codex = ports.codex] { return codex->fetchRateLimits(); };
    }
    ~UsageRefresh() override { settleBackgroundWork(); }

    bool refreshed()
    {
        return waitUntil([&] { return !face.isRefreshingUsageData() && BackgroundJob::running() == 0; });
    }

    TestPorts ports;
    Services services = ports.services();
    QObject window;
    Usage feature{ services, &window };
    const UsageState &state = feature.state();
    Published<bool> isCodexConnected{ false };
    UsageViewModel face{ state, isCodexConnected, *ports.clock, nullptr };
};

TEST_F(UsageRefresh, TheLogsAndTheCodexLimitsMakeTheRingsAndTheStatusLine)
{
    // The CLI's configuration names the plan, whose limit the logs' tokens are estimated against.
    TestEnvironment::writeFile(QDir::homePath() + u"/.claude/.claude.json"_s,
        R"({"oauthAccount":{"userRateLimitTier":"default_claude_max_20x"}})");
    ports.codex->rateLimits = CodexRateLimitUsage{ .primary
        = CodexRateLimitWindow{
            .usedPercent = 20, .windowDurationMinutes = 300, .resetsAt = ports.clock->now().addSecs(3600) } };
    feature.requestRefresh(true, false);
    ASSERT_TRUE(refreshed());

    const ProviderUsageSummary summary = face.summary();
    EXPECT_TRUE(summary.claude.hasWindows());
    EXPECT_TRUE(summary.codex.hasWindows());
    EXPECT_NE(summary.statusText(), u"Limits unavailable"_s);
    EXPECT_TRUE(summary.statusText().contains(u"Codex 80%"_s)) << summary.statusText().toStdString();
    EXPECT_TRUE(face.hasLoadedUsageData());
    ASSERT_TRUE(feature.state().estimatedCostUsage.get());
    EXPECT_EQ(feature.state().estimatedCostUsage.get()->totalOutputTokens, 15'000);
    ASSERT_TRUE(feature.state().claudeSessionUsage.get());
    // Estimated from the logs: the session's tokens count (no endpoint answers in tests).
    EXPECT_GT(feature.state().claudeSessionUsage.get()->currentTokens, 0);
}

TEST_F(UsageRefresh, ATimeStampMovesOnlyWhenItsFigureChanged)
{
    ports.codex->rateLimits = CodexRateLimitUsage{ .primary = CodexRateLimitWindow{ .usedPercent = 20 } };
    feature.requestRefresh(false, true);
    ASSERT_TRUE(refreshed());
    const QDateTime codexStamp = face.codexUsageLastUpdatedAt();
    const QDateTime claudeStamp = face.claudeUsageLastUpdatedAt();
    ASSERT_TRUE(codexStamp.isValid());
    ASSERT_TRUE(claudeStamp.isValid());

    ports.clock->advance(std::chrono::minutes(2));
    feature.requestRefresh(false, true);
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(face.codexUsageLastUpdatedAt(), codexStamp);
    EXPECT_EQ(face.claudeUsageLastUpdatedAt(), claudeStamp);
    EXPECT_EQ(ports.codex->rateLimitReads, 2);

    ports.codex->rateLimits->primary->usedPercent = 50;
    ports.clock->advance(std::chrono::minutes(2));
    feature.requestRefresh(false, true);
    ASSERT_TRUE(refreshed());
    EXPECT_GT(face.codexUsageLastUpdatedAt(), codexStamp);
}

// A request during a refresh that asks for more than it reads (the cost, a fresh read) is read by
// one refresh right after it, however many such requests came; one that asks for no more is
// already served.
TEST_F(UsageRefresh, ARequestDuringARefreshRunsOnceAfterItWhenItAsksForMore)
{
    QList<std::pair<bool, bool>> usage;
    std::function<void()> finishUsage;
    feature.refreshUsageData = [&](bool cost, bool fresh, std::function<void()> finished) {
        usage.append({ cost, fresh });
        finishUsage = std::move(finished);
    };
    feature.requestRefresh(false, false);
    feature.requestRefresh(false, false);
    EXPECT_EQ(usage.size(), 1);
    finishUsage();
    EXPECT_EQ(usage.size(), 1) << "nothing more was asked for";

    feature.requestRefresh(false, false);
    feature.requestRefresh(true, false); // the dashboard opened meanwhile
    feature.requestRefresh(false, true);
    feature.requestRefresh(false, false);
    EXPECT_EQ(usage.size(), 2);
    finishUsage();
    EXPECT_EQ(usage, (QList<std::pair<bool, bool>>{ { false, false }, { false, false }, { true, true } }));
    feature.requestRefresh(true, false);
    finishUsage();
    EXPECT_EQ(usage.size(), 3) << "the running refresh reads the cost already";
    EXPECT_FALSE(face.isRefreshingUsageData());
}

// A history without a usage line: the cost is looked for once and the dashboard says there is none,
// where it said it was still calculating until then.
TEST(UsageRefreshEmpty, AHistoryWithoutUsageSaysSo)
{
    TestPorts ports;
    const Services services = ports.services();
    QObject window;
    Usage feature{ services, &window };
    Published<bool> isCodexConnected{ false };
    UsageViewModel face{ feature.state(), isCodexConnected, *ports.clock, nullptr };
    UsageDashboardViewModel *dashboard = face.dashboard();
    EXPECT_EQ(
        dashboard->costStatusText(), u"Calculating model and daily cost estimates from your local Claude logs…"_s);
    feature.requestRefresh(true, false);
    ASSERT_TRUE(
        waitUntil([&] { return feature.state().hasLoadedEstimatedCost.get() && !face.isRefreshingUsageData(); }));
    ASSERT_TRUE(waitUntil([&] { return dashboard->hasLoaded(); }));
    EXPECT_FALSE(dashboard->hasCostRecord());
    EXPECT_EQ(dashboard->costStatusText(), u"No Claude token logs were found yet, so there is no cost to estimate."_s);
    EXPECT_EQ(
        dashboard->tokenActivityStatusText(), u"No Claude token logs were found yet, so the token heatmap is empty."_s);
    settleBackgroundWork();
}

// A refused usage token: the refresh ends without Claude figures and marks the refusal; the retry
// asks the endpoint again (afresh) after 2, 4, 8, 16 and 30 s, and the usage counts as loaded only
// once it gives up. In a second round the token is accepted at the first retry, which ends it.
TEST_F(UsageRefresh, ARefusedTokenIsAskedAgainBackingOffThenGivenUp)
{
    int status = 401;
    int asked = 0;
    LoopbackHttpServer endpoint([&](const QByteArray &) {
        ++asked;
        return LoopbackHttpServer::Reply{ status,
            status == 200 ? R"({"five_hour":{"utilization":42}})" : R"({"error":{"type":"authentication_error"}})" };
    });
    UserDefaults::setValue(Preferences::claudeUsageBaseAddress.key, endpoint.address());
    TestEnvironment::writeFile(QDir::homePath() + u"/.claude/.credentials.json"_s,
        R"({"claudeAiOauth":{"accessToken":"refused-token","subscriptionType":"max"}})");

    feature.requestRefresh(false, true);
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(state.claudeUsageAuthRefused);
    EXPECT_FALSE(state.claudeSessionUsage.get());
    EXPECT_TRUE(face.isAwaitingUsageTokenRefresh());
    EXPECT_FALSE(face.hasLoadedUsageData());
    const std::chrono::seconds waits[] = { std::chrono::seconds(2), std::chrono::seconds(4), std::chrono::seconds(8),
        std::chrono::seconds(16), std::chrono::seconds(30) };
    for (int retry = 0; retry < 5; ++retry) {
        SCOPED_TRACE(retry);
        // The wait starts once the refused answer is in (the endpoint counts the ask before that).
        ASSERT_TRUE(waitUntil([&] { return ports.clock->nextDueIn() == waits[retry]; }));
        ports.clock->advance(waits[retry] - std::chrono::seconds(1));
        QCoreApplication::processEvents();
        EXPECT_EQ(asked, 1 + retry) << "not before its wait";
        ports.clock->advance(std::chrono::seconds(1));
        ASSERT_TRUE(waitUntil([&] { return asked == 2 + retry; }));
    }
    ASSERT_TRUE(waitUntil([&] { return !face.isAwaitingUsageTokenRefresh(); }));
    EXPECT_TRUE(face.hasLoadedUsageData());
    ports.clock->advance(std::chrono::minutes(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 6) << "given up";

    feature.requestRefresh(false, true);
    ASSERT_TRUE(refreshed());
    ASSERT_TRUE(face.isAwaitingUsageTokenRefresh());
    status = 200;
    ports.clock->advance(std::chrono::seconds(2));
    ASSERT_TRUE(waitUntil([&] { return !face.isAwaitingUsageTokenRefresh(); }));
    EXPECT_FALSE(state.claudeUsageAuthRefused);
    ASSERT_TRUE(state.claudeSessionUsage.get());
    EXPECT_EQ(state.claudeSessionUsage.get()->sessionPercentUsed, 42);
}

} // namespace

namespace {

class UsageHistory : public ThreadList
{
};

// A history whose newest session is eleven days old: the sidebar lists none of it (its visibility
// age is ten days by default), and the usage figures count every session once a refresh with the
// cost has listed the history; the sidebar's own threads keep counting as it shows them.
TEST_F(UsageHistory, TheSnapshotCountsTheThreadsTheSidebarLeavesOut)
{
    writeGeneratedHistory(6, 2, ports.clock->now().addDays(-11));
    auto window = open<Built<StreamFeatures>>();
    reload(window->threads, window->session);
    ASSERT_TRUE(listedThreads(window->threads).isEmpty()) << "older than the visibility age";
    window->usage.setListedThreads(window->threads.state().folders.get());
    EXPECT_EQ(window->usage.state().usageSnapshot.get().totalSessions, 0);

    window->usage.requestRefresh(true, false);
    ASSERT_TRUE(waitUntil([&] { return !window->usage.state().isRefreshingUsageData.get(); }));
    const UsageSnapshot snapshot = window->usage.state().usageSnapshot.get();
    EXPECT_EQ(snapshot.totalSessions, 6);
    EXPECT_EQ(snapshot.sessionsLast30Days, 6);
    EXPECT_EQ(snapshot.totalProjects, 2);
    EXPECT_EQ(snapshot.recentSessions.size(), 5);

    // A thread the sidebar lists joins the history, and stays when the sidebar no longer lists it.
    // The next refresh with the cost lists nothing again; a fresh one lists what the disk holds.
    ClaudeThreadSummary started;
    started.id = u"started"_s;
    started.projectPath = u"/home/dev/projects/new"_s;
    started.modifiedAt = ports.clock->now();
    started.messageCount = 3;
    window->usage.setListedThreads({ { started.projectPath, u"new"_s, started.projectPath, { started } } });
    EXPECT_EQ(window->usage.state().usageSnapshot.get().totalSessions, 7);
    window->usage.setListedThreads({});
    EXPECT_EQ(window->usage.state().usageSnapshot.get().totalSessions, 7);
    const int scans = ports.transcripts->scans;
    window->usage.requestRefresh(true, false);
    ASSERT_TRUE(waitUntil([&] { return !window->usage.state().isRefreshingUsageData.get(); }));
    EXPECT_EQ(ports.transcripts->scans, scans);
    window->usage.requestRefresh(true, true);
    ASSERT_TRUE(waitUntil([&] { return !window->usage.state().isRefreshingUsageData.get(); }));
    EXPECT_EQ(ports.transcripts->scans, scans + 1);
    EXPECT_EQ(window->usage.state().usageSnapshot.get().totalSessions, 6) << "what the disk holds";
    settle();
}

} // namespace
