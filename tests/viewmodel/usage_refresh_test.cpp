#include "edit_and_usage_fixtures.h"
#include "test_window.h"
#include "viewmodel/usage/usage.h"
#include "viewmodel/usage/usage_view_model.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A window whose Claude logs (in the scratch home's projects folder) hold usage of the last hours,
// and whose Codex reports its rate limits.
class UsageRefresh : public testing::Test
{
protected:
    UsageRefresh() { writeRecentUsageLog(ports.clock->now()); }
    ~UsageRefresh() override { settleBackgroundWork(); }

    bool refreshed()
    {
        return waitUntil([&] { return !vm.usage()->isRefreshingUsageData() && BackgroundJob::running() == 0; });
    }

    TestPorts ports;
    AppViewModel vm{ ports.services() };
};

TEST_F(UsageRefresh, TheLogsAndTheCodexLimitsMakeTheRingsAndTheStatusLine)
{
    ports.codex->rateLimits = CodexRateLimitUsage{ .primary
        = CodexRateLimitWindow{
            .usedPercent = 20, .windowDurationMinutes = 300, .resetsAt = ports.clock->now().addSecs(3600) } };
    vm.usageFeature().requestRefresh(true, false);
    ASSERT_TRUE(refreshed());

    const ProviderUsageSummary summary = vm.usage()->summary();
    EXPECT_TRUE(summary.claude.hasWindows());
    EXPECT_TRUE(summary.codex.hasWindows());
    EXPECT_NE(summary.statusText(), u"Limits unavailable"_s);
    EXPECT_TRUE(summary.statusText().contains(u"Codex 80%"_s)) << summary.statusText().toStdString();
    EXPECT_TRUE(vm.usage()->hasLoadedUsageData());
    ASSERT_TRUE(vm.usageFeature().state().estimatedCostUsage.get());
    EXPECT_EQ(vm.usageFeature().state().estimatedCostUsage.get()->totalOutputTokens, 15'000);
    ASSERT_TRUE(vm.usageFeature().state().claudeSessionUsage.get());
    // Estimated from the logs: the session's tokens count (no endpoint answers in tests).
    EXPECT_GT(vm.usageFeature().state().claudeSessionUsage.get()->currentTokens, 0);
}

TEST_F(UsageRefresh, ATimeStampMovesOnlyWhenItsFigureChanged)
{
    ports.codex->rateLimits = CodexRateLimitUsage{ .primary = CodexRateLimitWindow{ .usedPercent = 20 } };
    vm.usageFeature().requestRefresh(false, true);
    ASSERT_TRUE(refreshed());
    const QDateTime codexStamp = vm.usage()->codexUsageLastUpdatedAt();
    const QDateTime claudeStamp = vm.usage()->claudeUsageLastUpdatedAt();
    ASSERT_TRUE(codexStamp.isValid());
    ASSERT_TRUE(claudeStamp.isValid());

    ports.clock->advance(std::chrono::minutes(2));
    vm.usageFeature().requestRefresh(false, true);
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(vm.usage()->codexUsageLastUpdatedAt(), codexStamp);
    EXPECT_EQ(vm.usage()->claudeUsageLastUpdatedAt(), claudeStamp);
    EXPECT_EQ(ports.codex->rateLimitReads, 2);

    ports.codex->rateLimits->primary->usedPercent = 50;
    ports.clock->advance(std::chrono::minutes(2));
    vm.usageFeature().requestRefresh(false, true);
    ASSERT_TRUE(refreshed());
    EXPECT_GT(vm.usage()->codexUsageLastUpdatedAt(), codexStamp);
}

} // namespace
