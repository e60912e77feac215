#include "model/claude_plan.h"
#include "usage/claude_session_blocks.h"
#include "usage/claude_session_usage.h"
#include "usage/usage_log_format.h"
#include "usage_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

ClaudeUsageEntry entryAt(
    const char *iso, qint64 input, qint64 output = 0, qint64 cacheCreation = 0, qint64 cacheRead = 0)
{
    ClaudeUsageEntry entry;
    entry.timestampNs = usageNanoseconds(utc(iso));
    entry.inputTokens = input;
    entry.outputTokens = output;
    entry.cacheCreationTokens = cacheCreation;
    entry.cacheReadTokens = cacheRead;
    return entry;
}

qint64 at(const char *iso)
{
    return usageNanoseconds(utc(iso));
}

TEST(SessionBlocks, CostWeightedTokens_WeighOutputAndCacheAndTruncateEachPart)
{
    const auto weigh = [](qint64 input, qint64 output, qint64 creation, qint64 read) {
        return ClaudeSessionBlocks::costWeightedTokens(ClaudeUsageFile::Record{ 0, input, output, creation, read });
    };
    EXPECT_EQ(weigh(1000, 200, 3, 9), 2003);
    EXPECT_EQ(weigh(0, 0, 1, 10), 1 + 1);
    EXPECT_EQ(weigh(0, std::numeric_limits<qint64>::max() / 2, 0, 0), std::numeric_limits<qint64>::max());
}

TEST(SessionBlocks, OpenAtTheUTCHourAndCloseFiveHoursLater)
{
    EXPECT_TRUE(ClaudeSessionBlocks::build({}).isEmpty());

    const auto blocks = ClaudeSessionBlocks::build(ClaudeUsageEntries::fromList({
        entryAt("2025-03-01T10:37:12Z", 1), entryAt("2025-03-01T14:59:00Z", 2),
        entryAt("2025-03-01T15:00:00Z", 4), // the first block's end opens a new one
        entryAt("2025-03-01T21:20:00Z", 8), // after a gap: the hours between belong to no block
    }));
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0],
        (ClaudeSessionBlock{ at("2025-03-01T10:00:00Z"), at("2025-03-01T15:00:00Z"), at("2025-03-01T14:59:00Z"), 3 }));
    EXPECT_EQ(blocks[1],
        (ClaudeSessionBlock{ at("2025-03-01T15:00:00Z"), at("2025-03-01T20:00:00Z"), at("2025-03-01T15:00:00Z"), 4 }));
    EXPECT_EQ(blocks[2].startTimeNs, at("2025-03-01T21:00:00Z"));
    EXPECT_EQ(ClaudeSessionBlocks::floorToUTCHour(at("1969-12-31T23:30:00.5Z")), at("1969-12-31T23:00:00Z"));
}

// An API error (the CLI's "<synthetic>" model, no tokens) before the first answer, and a line with
// no usage of its own (a tool's result) after the first block ended: each block opens at the hour of
// its first answer.
TEST(SessionBlocks, RecordsWithoutTokensNeitherOpenNorMoveABlock)
{
    const QByteArray synthetic = R"({"type":"assistant","timestamp":"2025-03-01T09:59:00Z","message":{"id":"e",)"
                                 R"("model":"<synthetic>","usage":{"input_tokens":0,"output_tokens":0}}})";
    const QByteArray toolResult = R"({"type":"user","timestamp":"2025-03-01T15:30:00Z",)"
                                  R"("toolUseResult":{"usage":{"input_tokens":900}}})";
    QList<ClaudeUsageEntry> entries;
    for (const QByteArray &line : { synthetic, assistantLine("2025-03-01T10:05:00Z", "a", "r", 10, 1), toolResult,
             assistantLine("2025-03-01T16:10:00Z", "b", "r", 20, 2) }) {
        const auto entry = UsageLogFormat::parseUsageLine(line);
        ASSERT_TRUE(entry) << line.constData();
        entries.append(*entry);
    }
    const auto blocks = ClaudeSessionBlocks::build(ClaudeUsageEntries::fromList(entries));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0],
        (ClaudeSessionBlock{ at("2025-03-01T10:00:00Z"), at("2025-03-01T15:00:00Z"), at("2025-03-01T10:05:00Z"), 15 }));
    EXPECT_EQ(blocks[1],
        (ClaudeSessionBlock{ at("2025-03-01T16:00:00Z"), at("2025-03-01T21:00:00Z"), at("2025-03-01T16:10:00Z"), 30 }));
}

struct TierCase {
    const char *name;
    std::optional<const char *> subscription;
    std::optional<const char *> tier;
    ClaudePlanType plan;
    const char *label;
};

class PlanTexts : public testing::TestWithParam<TierCase>
{
};

TEST_P(PlanTexts, NameThePlan)
{
    const auto text = [](std::optional<const char *> value) -> std::optional<QString> {
        return value ? std::optional(QString::fromUtf8(*value)) : std::nullopt;
    };
    const ClaudePlan plan = ClaudePlans::fromSubscription(text(GetParam().subscription), text(GetParam().tier));
    EXPECT_EQ(plan, (ClaudePlan{ GetParam().plan, QString::fromUtf8(GetParam().label) }));
}

INSTANTIATE_TEST_SUITE_P(ClaudePlans, PlanTexts,
    testing::Values(TierCase{ "Max5Tier", std::nullopt, "default_claude_max_5x", ClaudePlanType::Max5, "Max 5x" },
        TierCase{ "UpperMax", "MAX", std::nullopt, ClaudePlanType::Max5, "Max 5x" },
        TierCase{ "Custom", "team_custom", std::nullopt, ClaudePlanType::CustomMax, "Custom Max" },
        TierCase{ "Pro", "claude_pro", std::nullopt, ClaudePlanType::Pro, "Pro" },
        TierCase{ "Blank", "   ", std::nullopt, ClaudePlanType::Pro, "Unknown" },
        TierCase{ "None", std::nullopt, std::nullopt, ClaudePlanType::Pro, "Unknown" },
        TierCase{ "UnknownWords", "default_claude_ai", std::nullopt, ClaudePlanType::Pro, "Default Claude Ai" },
        TierCase{ "TierBeatsSubscription", "max", "default_claude_max_20x", ClaudePlanType::Max20, "Max 20x" },
        TierCase{ "NonMaxTierLeavesSubscription", "max", "default_claude_ai", ClaudePlanType::Max5, "Max 5x" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClaudePlans, FromPeak_RoundsCustomLimitsUpToTheNextTenThousand)
{
    EXPECT_EQ(ClaudePlans::fromPeak(std::nullopt).plan.type, ClaudePlanType::Pro);
    EXPECT_EQ(ClaudePlans::fromPeak(19'000).plan.type, ClaudePlanType::Pro);
    EXPECT_EQ(ClaudePlans::fromPeak(19'001), (ClaudePlanLimit{ { ClaudePlanType::Max5, u"Max 5x"_s }, 88'000 }));
    EXPECT_EQ(ClaudePlans::fromPeak(220'000).tokenLimit, 220'000);
    EXPECT_EQ(
        ClaudePlans::fromPeak(225'000), (ClaudePlanLimit{ { ClaudePlanType::CustomMax, u"Custom Max"_s }, 230'000 }));
    EXPECT_EQ(ClaudePlans::fromPeak(230'000).tokenLimit, 240'000);
}

struct ConfigCase {
    const char *name;
    const char *json;
    std::optional<ClaudePlanLimit> expected;
};

class ConfiguredPlans : public testing::TestWithParam<ConfigCase>
{
};

TEST_P(ConfiguredPlans, ReadThePlanTheCLIRecorded)
{
    EXPECT_EQ(ClaudeSessionUsages::configuredPlanFromJson(QByteArray(GetParam().json)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ClaudeSessionUsages, ConfiguredPlans,
    testing::Values(ConfigCase{ "OAuthSubscription",
                        R"({"claudeAiOauth":{"subscriptionType":"max","rateLimitTier":"default_claude_max_20x"}})",
                        ClaudePlanLimit{ { ClaudePlanType::Max20, u"Max 20x"_s }, 220'000 } },
        ConfigCase{ "AccountTier", R"({"oauthAccount":{"userRateLimitTier":"default_claude_max_5x"}})",
            ClaudePlanLimit{ { ClaudePlanType::Max5, u"Max 5x"_s }, 88'000 } },
        ConfigCase{ "OrganisationTier", R"({"oauthAccount":{"organizationRateLimitTier":"max_20x"}})",
            ClaudePlanLimit{ { ClaudePlanType::Max20, u"Max 20x"_s }, 220'000 } },
        ConfigCase{ "AccountSubscription", R"({"oauthAccount":{"subscriptionType":"team_custom"}})",
            ClaudePlanLimit{ { ClaudePlanType::CustomMax, u"Custom Max"_s }, 230'000 } },
        ConfigCase{ "Billing", R"({"oauthAccount":{"billingType":"Stripe_Subscription"}})",
            ClaudePlanLimit{ { ClaudePlanType::Pro, u"Pro"_s }, 19'000 } },
        ConfigCase{ "OtherBilling", R"({"oauthAccount":{"billingType":"invoice"}})", std::nullopt },
        ConfigCase{ "NoAccount", R"({"numStartups":3})", std::nullopt }, ConfigCase{ "NotJSON", "{", std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

// The default configuration's file is where the CLI keeps it: in CLAUDE_CONFIG_DIR when that is set,
// else in the home folder; an account's in its own folder.
TEST(ClaudeSessionUsages, ConfiguredPlan_ReadsTheFileTheCLIKeeps)
{
    const QString home = TestEnvironment::scratchHome();
    TestEnvironment::writeFile(home + u"/.claude/.claude.json"_s, R"({"oauthAccount":{"userRateLimitTier":"max_5x"}})");
    TestEnvironment::writeFile(home + u"/.claude.json"_s, R"({"oauthAccount":{"userRateLimitTier":"max_20x"}})");
    TestEnvironment::writeFile(
        home + u"/account/.claude.json"_s, R"({"oauthAccount":{"billingType":"stripe_subscription"}})");
    const auto planOf = [](const std::optional<QString> &folder) {
        const auto plan = ClaudeSessionUsages::configuredPlan(folder);
        return plan ? plan->plan.type : std::optional<ClaudePlanType>();
    };
    qputenv("CLAUDE_CONFIG_DIR", QFile::encodeName(home + u"/.claude"_s));
    EXPECT_EQ(planOf(std::nullopt), ClaudePlanType::Max5);
    EXPECT_EQ(planOf(home + u"/account"_s), ClaudePlanType::Pro);
    qunsetenv("CLAUDE_CONFIG_DIR");
    EXPECT_EQ(planOf(std::nullopt), ClaudePlanType::Max20);
}

// Now is 12:00 UTC; a block opened at 10:20 ends at 15:00.
class LocalEstimate : public testing::Test
{
protected:
    const QDateTime now = utc("2025-03-08T12:00:00Z");
    // 95,000 weighted tokens in the running block, and an older block of 30,000.
    const ClaudeUsageEntries entries = ClaudeUsageEntries::fromList({
        entryAt("2025-02-27T09:00:00Z", 30'000), // more than a week ago: in no weekly figure
        entryAt("2025-03-08T10:20:00Z", 45'000, 10'000),
    });
};

TEST_F(LocalEstimate, InfersThePlanFromThePeak)
{
    const auto usage = ClaudeSessionUsages::localEstimate(entries, now, std::nullopt);
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->planType, ClaudePlanType::Max20);
    EXPECT_EQ(usage->planDisplayName, u"Max 20x"_s);
    EXPECT_EQ(usage->tokenLimit, 220'000);
    EXPECT_EQ(usage->currentTokens, 95'000);
    EXPECT_EQ(usage->sessionEndTime, utc("2025-03-08T15:00:00Z"));
    EXPECT_EQ(usage->weeklyTokens, 95'000);
    EXPECT_EQ(usage->weeklyTokenBudget, 2'200'000);
    EXPECT_TRUE(usage->hasActiveSessionWindow);
    EXPECT_EQ(usage->sessionPercentUsed, std::nullopt);
    EXPECT_EQ(usage->weeklyResetTime, std::nullopt);
    EXPECT_FALSE(usage->isPlanKnown) << "guessed from the peak";
}

TEST_F(LocalEstimate, TakesTheConfiguredPlanButKeepsTheTokens)
{
    const auto configured = ClaudeSessionUsages::configuredPlanFromJson(
        R"({"oauthAccount":{"userRateLimitTier":"default_claude_max_5x"}})");
    const auto usage = ClaudeSessionUsages::localEstimate(entries, now, configured);
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->planType, ClaudePlanType::Max5);
    EXPECT_EQ(usage->tokenLimit, 88'000);
    EXPECT_EQ(usage->currentTokens, 95'000);
    EXPECT_TRUE(usage->isPlanKnown);
}

TEST_F(LocalEstimate, AfterEveryBlockEnded_CountsNoSessionButTheWeek)
{
    const QDateTime later = utc("2025-03-08T16:00:00Z");
    const auto usage = ClaudeSessionUsages::localEstimate(
        ClaudeUsageEntries::fromList(
            { entryAt("2025-03-08T10:20:00Z", 0, 0, 0, 10), entryAt("2025-03-08T10:30:00Z", 0, 0, 0, 9) }),
        later, std::nullopt);
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->currentTokens, 0);
    EXPECT_EQ(usage->sessionEndTime, later.addSecs(18'000));
    EXPECT_EQ(usage->weeklyTokens, 1); // 10 cache reads weigh 1, 9 weigh nothing
    EXPECT_FALSE(ClaudeSessionUsages::localEstimate({}, now, std::nullopt));
}

TEST(ClaudeSessionUsages, FromSnapshot_TakesThePercentagesAsTheFigures)
{
    const QDateTime now = utc("2025-03-08T12:00:00Z");
    ClaudeUsageEndpoint::Snapshot snapshot{ 42, 7, true, utc("2025-03-08T14:00:00Z"), utc("2025-03-12T00:00:00Z"),
        { ClaudePlanType::Max5, u"Max 5x"_s } };
    ClaudeSessionUsage usage = ClaudeSessionUsages::fromSnapshot(snapshot, now);
    EXPECT_EQ(usage.sessionPercentUsed, 42);
    EXPECT_EQ(usage.weeklyPercentUsed, 7);
    EXPECT_EQ(std::pair(usage.currentTokens, usage.tokenLimit), std::pair(0LL, 1LL));
    EXPECT_EQ(usage.sessionEndTime, utc("2025-03-08T14:00:00Z"));
    EXPECT_EQ(usage.planDisplayName, u"Max 5x"_s);

    snapshot.hasActiveSessionWindow = false;
    snapshot.sessionResetTime.reset();
    usage = ClaudeSessionUsages::fromSnapshot(snapshot, now);
    EXPECT_FALSE(usage.hasActiveSessionWindow);
    EXPECT_EQ(usage.sessionEndTime, now.addSecs(18'000));
    // The flag alone does not make two records differ.
    ClaudeSessionUsage flipped = usage;
    flipped.hasActiveSessionWindow = true;
    EXPECT_EQ(usage, flipped);
}

} // namespace
