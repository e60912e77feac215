#include "model/provider_usage_summary.h"
#include "qt_test_printers.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ProviderUsage;

namespace {

QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
}

ClaudeSessionUsage claudeUsage()
{
    ClaudeSessionUsage usage;
    usage.sessionEndTime = utc("2025-03-08T15:00:00Z");
    usage.weeklyResetTime = utc("2025-03-12T00:00:00Z");
    return usage;
}

CodexRateLimitWindow codexWindow(qint64 usedPercent, std::optional<qint64> minutes)
{
    return { usedPercent, minutes, std::nullopt };
}

ProviderUsageWindow window(const char *title, double remaining, bool estimated = false)
{
    return { QString::fromUtf8(title), std::nullopt, remaining, std::nullopt, estimated };
}

TEST(ProviderUsage, ClaudeWindows_FromReportedPercentages)
{
    ClaudeSessionUsage usage = claudeUsage();
    usage.sessionPercentUsed = 30;
    usage.weeklyPercentUsed = 105;
    const auto windows = claudeUsageWindows(usage);
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0], (ProviderUsageWindow{ u"5-hour"_s, 300, 0.7, usage.sessionEndTime, false }));
    EXPECT_EQ(windows[1], (ProviderUsageWindow{ u"Weekly"_s, 10'080, 0, usage.weeklyResetTime, false }));

    usage.sessionPercentUsed = -5;
    usage.hasActiveSessionWindow = false;
    EXPECT_EQ(claudeUsageWindows(usage)[0].remainingFraction, 1);
    EXPECT_EQ(claudeUsageWindows(usage)[0].resetsAt, std::nullopt); // no open window: no reset date
    EXPECT_TRUE(claudeUsageWindows(std::nullopt).isEmpty());
}

TEST(ProviderUsage, ClaudeWindows_EstimatedFromTokens)
{
    ClaudeSessionUsage usage = claudeUsage();
    usage.currentTokens = 50'000;
    usage.tokenLimit = 100'000;
    usage.weeklyTokenBudget = 0;
    const auto windows = claudeUsageWindows(usage);
    ASSERT_EQ(windows.size(), 1); // no weekly budget, no weekly window
    EXPECT_EQ(windows[0].remainingFraction, 0.5);
    EXPECT_TRUE(windows[0].isEstimated);

    usage.tokenLimit = 0;
    usage.weeklyTokens = 300'000;
    usage.weeklyTokenBudget = 200'000;
    const auto capped = claudeUsageWindows(usage);
    EXPECT_EQ(capped[0].remainingFraction, 1); // no limit: nothing counted as used
    EXPECT_EQ(capped[1].remainingFraction, 0);
}

TEST(ProviderUsage, CodexWindows_TitledByLengthAndSortedShortestFirst)
{
    CodexRateLimitUsage usage;
    usage.primary = codexWindow(75, 10'080);
    usage.secondary = codexWindow(20, 300);
    const auto windows = codexUsageWindows(usage);
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0], (ProviderUsageWindow{ u"5-hour"_s, 300, 0.8, std::nullopt, false }));
    EXPECT_EQ(windows[1].title, u"Weekly"_s);
    EXPECT_EQ(windows[1].remainingFraction, 0.25);

    const auto titles = [](std::optional<CodexRateLimitWindow> primary, std::optional<CodexRateLimitWindow> secondary) {
        QStringList list;
        for (const auto &w : codexUsageWindows(CodexRateLimitUsage{ primary, secondary, {}, {} }))
            list.append(w.title);
        return list;
    };
    EXPECT_EQ(titles(std::nullopt, codexWindow(0, std::nullopt)), QStringList{ u"Primary"_s });
    EXPECT_EQ(titles(codexWindow(0, std::nullopt), codexWindow(0, std::nullopt)),
        (QStringList{ u"Primary"_s, u"Secondary"_s }));
    // A length of 0 is kept as given and sorts first.
    EXPECT_EQ(titles(codexWindow(0, std::nullopt), codexWindow(0, 0)), (QStringList{ u"Secondary"_s, u"Primary"_s }));
    EXPECT_EQ(titles(codexWindow(0, 90), codexWindow(0, 120)), (QStringList{ u"90-minute"_s, u"2-hour"_s }));
    EXPECT_EQ(titles(codexWindow(0, 2880), codexWindow(0, 1440)), (QStringList{ u"1-day"_s, u"2-day"_s }));
}

TEST(ProviderUsage, PercentLeftText_RoundsHalvesUpAndMarksEstimates)
{
    EXPECT_EQ(window("w", 0.125).percentLeftText(), u"13%"_s);
    EXPECT_EQ(window("w", 0.125, true).percentLeftText(), u"\u224813%"_s);
    EXPECT_EQ(window("w", 0.996).percentLeftText(), u"100%"_s);
    EXPECT_EQ(window("w", 0.005).percentLeftText(), u"1%"_s);
    EXPECT_EQ(window("w", 0.004).percentLeftText(), u"0%"_s);
    EXPECT_EQ(lowestRemainingWindow({ window("a", 0.3), window("b", 0.3), window("c", 0.5) })->title, u"a"_s);
    EXPECT_EQ(lowestRemainingWindow({}), std::nullopt);
}

struct StatusCase {
    const char *name;
    ProviderUsageInputs inputs;
    const char *status;
    int visibleRings;
};

class StatusLines : public testing::TestWithParam<StatusCase>
{
};

TEST_P(StatusLines, SummariseTheVisibleRings)
{
    const ProviderUsageSummary summary = makeSummary(GetParam().inputs);
    EXPECT_EQ(summary.statusText(), QString::fromUtf8(GetParam().status));
    EXPECT_EQ(summary.visibleRings().size(), GetParam().visibleRings);
}

ClaudeSessionUsage estimatedClaude()
{
    ClaudeSessionUsage usage = claudeUsage();
    usage.currentTokens = 10'000;
    usage.tokenLimit = 100'000;
    usage.weeklyTokens = 580'000;
    usage.weeklyTokenBudget = 1'000'000;
    return usage;
}

CodexRateLimitUsage codexUsage()
{
    return { codexWindow(20, 300), std::nullopt, u"Plus"_s, std::nullopt };
}

INSTANTIATE_TEST_SUITE_P(ProviderUsage, StatusLines,
    testing::Values(
        StatusCase{ "NothingLoaded", { std::nullopt, std::nullopt, false, false, true }, "Limits unavailable", 0 },
        StatusCase{ "BothLoading", { std::nullopt, std::nullopt, true, false, true }, "Loading\u2026", 2 },
        StatusCase{
            "OnlyCodex", { std::nullopt, codexUsage(), false, false, true }, "Codex 80% left \u00b7 5-hour", 1 },
        StatusCase{ "OnlyClaudeEstimated", { estimatedClaude(), std::nullopt, false, false, true },
            "Claude \u224842% left \u00b7 Weekly", 1 },
        StatusCase{ "Both", { estimatedClaude(), codexUsage(), false, false, true },
            "Claude \u224842% \u00b7 Codex 80% left", 2 },
        StatusCase{ "ClaudeAwaitingToken", { std::nullopt, codexUsage(), false, true, true },
            "Claude \u2026 \u00b7 Codex 80% left", 2 }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
