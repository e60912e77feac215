#include "model/provider_usage_summary.h"
#include "platform/display_locale.h"
#include "usage/usage_dashboard_figures.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;
using namespace UsageDashboardFigures;

namespace {

const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc());

TEST(UsageDashboardFigures, TimeTextsReadAsTheUserExpects)
{
    struct Case {
        qint64 seconds;
        const char *text;
    };
    for (const Case &c : { Case{ 86399, "in 23h 59m" }, { 86400, "in 1d 0h" },
             { 2 * 86400 + 5 * 3600 + 59, "in 2d 5h" }, { 59, "in 0m" }, { 45 * 60 + 10, "in 45m" },
             { 3 * 3600 + 12 * 60, "in 3h 12m" }, { 3600, "in 1h 0m" }, { -30, "in 0m" } })
        EXPECT_EQ(resetCountdownText(now.addSecs(c.seconds), now), QString::fromUtf8(c.text)) << c.seconds;

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Ago {
        qint64 msecs;
        const char *text;
    };
    for (const Ago &c : { Ago{ 4900, "just now" }, { -60000, "just now" }, { 5000, "5s ago" }, { 59999, "59s ago" },
             { 60000, "1m ago" }, { 3599000, "59m ago" }, { 3600000, "1h ago" }, { 86399000, "23h ago" },
             { 86400000, "1d ago" }, { 604799000, "6d ago" } })
        EXPECT_EQ(relativeTimeText(now.addMSecs(-c.msecs), now, english), QString::fromUtf8(c.text)) << c.msecs;
    // A week or more: the date itself, in the local time of the machine.
    const QDateTime weekAgo = now.addSecs(-604800);
    const QString dated = relativeTimeText(weekAgo, now, english);
    EXPECT_TRUE(dated.startsWith(english.toString(weekAgo.toLocalTime().date(), u"MMM d"_s))) << dated.toStdString();
    EXPECT_TRUE(dated.contains(u"AM"_s) || dated.contains(u"PM"_s)) << dated.toStdString();
}

TEST(UsageDashboardFigures, PercentagesRoundHalfAwayAndClamp)
{
    for (const auto &[fraction, text] : std::initializer_list<std::pair<double, const char *>>{
             { 0.426, "43%" }, { 0.004, "0%" }, { 1.7, "100%" }, { -0.3, "0%" }, { 0.125, "13%" }, { 0.005, "1%" } })
        EXPECT_EQ(percentText(fraction), QString::fromUtf8(text)) << fraction;
    for (const auto &[fraction, text] : std::initializer_list<std::pair<double, const char *>>{
             { -0.2, "0% left" }, { 1.3, "100% left" }, { 0.125, "13% left" }, { 0.62, "62% left" } })
        EXPECT_EQ(remainingPercentText(fraction), QString::fromUtf8(text)) << fraction;
}

TEST(UsageDashboardFigures, CodexWindowTitlesFollowTheirLength)
{
    struct Case {
        std::optional<qint64> minutes;
        qsizetype position;
        const char *title;
    };
    for (const Case &c : { Case{ 10080, 0, "Weekly" }, { 2880, 0, "2-day" }, { 1440, 1, "1-day" }, { 300, 0, "5-hour" },
             { 120, 0, "2-hour" }, { 90, 0, "90-minute" }, { 45, 1, "45-minute" }, { std::nullopt, 0, "Primary limit" },
             { std::nullopt, 1, "Secondary limit" } })
        EXPECT_EQ(codexWindowTitle(c.minutes, c.position), QString::fromUtf8(c.title));
}

TEST(UsageDashboardFigures, CostsUseTheLocalesCurrencyWithoutConversion)
{
    EXPECT_EQ(formatUsageCost(1234.5, QLocale(QLocale::English, QLocale::UnitedStates)), u"$1,234.50"_s);
    EXPECT_EQ(formatUsageCost(0.004, QLocale(QLocale::English, QLocale::UnitedStates)), u"$0.00"_s);
    const QString euro = formatUsageCost(12.5, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(euro.contains(u"€"_s) && euro.contains(u"12,50"_s)) << euro.toStdString();
    // A locale without a currency shows dollars as US English writes them.
    EXPECT_EQ(formatUsageCost(3, QLocale::c()), u"$3.00"_s);
}

// A fresh session's POSIX locale (C.UTF-8) and a chosen one (German), as the window writes in them.
TEST(UsageDashboardFigures, MoneyAndDatesReadWellInTheSessionsLocale)
{
    struct Case {
        const char *session;
        const char *zero;
        const char *thousands;
        const char *dated;
    };
    const QDateTime weekAgo = QDateTime(QDate(2025, 12, 16), QTime(3, 52, 43)).toUTC();
    for (const Case &c :
        { Case{ "C.UTF-8", "$0.00", "$1,234.50", "Dec 16, 3:52 AM" }, { "C", "$0.00", "$1,234.50", "Dec 16, 3:52 AM" },
            { "de_DE.UTF-8", "0,00\u00A0\u20AC", "1.234,50\u00A0\u20AC", "Dez. 16, 03:52" } }) {
        const QLocale locale = DisplayLocale::forSession(QLocale(QString::fromLatin1(c.session)));
        EXPECT_EQ(formatUsageCost(0, locale), QString::fromUtf8(c.zero)) << c.session;
        EXPECT_EQ(formatUsageCost(1234.5, locale), QString::fromUtf8(c.thousands)) << c.session;
        // The whole-minute date, without seconds, with the clock the locale reads.
        EXPECT_EQ(relativeTimeText(weekAgo, weekAgo.addDays(8), locale), QString::fromUtf8(c.dated)) << c.session;
    }
}

TEST(UsageDashboardFigures, CompactTokenCountsAndStreaks)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const auto &[tokens, text] : std::initializer_list<std::pair<qint64, const char *>>{ { 0, "0" },
             { 999, "999" }, { 1500, "1.50K" }, { 999999, "1,000.00K" }, { 1234567, "1.23M" }, { 2000000000, "2.00B" },
             { 3210000000000, "3.21T" }, { std::numeric_limits<qint64>::max(), "9,223,372.04T" }, { -1500, "-1.50K" } })
        EXPECT_EQ(compactTokenCount(tokens, english), QString::fromUtf8(text)) << tokens;
    EXPECT_EQ(streakText(1), u"1 day"_s);
    EXPECT_EQ(streakText(0), u"0 days"_s);
    EXPECT_EQ(streakText(12), u"12 days"_s);
}

UsageDashboardData loadedData()
{
    UsageDashboardData data;
    data.hasLoadedUsageData = true;
    data.snapshot.totalProjects = 3;
    data.snapshot.totalSessions = 17;
    data.snapshot.messagesLast7Days = 240;
    data.snapshot.activeToday = 2;
    data.snapshot.sessionsLast30Days = 11;
    data.snapshot.sessionUsageFraction = 0.25;
    data.snapshot.weeklyUsageFraction = 0.426;
    data.snapshot.sessionResetAt = now.addSecs(3 * 3600 + 12 * 60);
    data.snapshot.weeklyResetAt = now.addSecs(2 * 86400 + 5 * 3600);
    return data;
}

TEST(UsageDashboardFigures, OverviewAndClaudeRowsPreferTheEndpointsPercentages)
{
    UsageDashboardData data = loadedData();
    // Without session usage the limits are not known: no rows (the panel says so), no share of the
    // week, an unknown plan; the snapshot's own estimates are not shown as limits.
    QList<UsageStatTileItem> tiles = overviewItems(data);
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0].value + u'|' + tiles[1].value + u'|' + tiles[2].value + u'|' + tiles[3].value, u"3|17|240|—"_s);
    EXPECT_EQ(tiles[3].label, u"Week used"_s);
    QList<ProviderUsageLimitItem> rows = claudeLimitItems(data, now);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(providerPanels(data, now)[1].unavailableMessage, u"Claude usage limits are unknown for this sign-in."_s);
    EXPECT_EQ(
        headerChipTexts(data, now), (QStringList{ u"Not updated yet"_s, u"Plan Unknown"_s, u"Refresh on tab open"_s }));
    EXPECT_EQ(headerSummaryText(data), u"2 active today · 11 sessions in 30 days"_s);

    struct Case {
        std::optional<qint64> sessionPercent;
        qint64 currentTokens;
        qint64 tokenLimit;
        double remaining;
    };
    for (const Case &c : { Case{ 150, 0, 1, 0 }, { -5, 0, 1, 1 }, { 40, 900, 1000, 0.6 }, { std::nullopt, 0, 0, 1 },
             { std::nullopt, 250, 1000, 0.75 }, { std::nullopt, 5000, 1000, 0 } }) {
        ClaudeSessionUsage usage;
        usage.sessionPercentUsed = c.sessionPercent;
        usage.currentTokens = c.currentTokens;
        usage.tokenLimit = c.tokenLimit;
        usage.weeklyPercentUsed = 81;
        usage.sessionEndTime = now.addSecs(59);
        usage.planDisplayName = u"Max 5x"_s;
        data.sessionUsage = usage;
        rows = claudeLimitItems(data, now);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_NEAR(rows[0].remainingFraction, c.remaining, 1e-9) << c.currentTokens;
        EXPECT_EQ(rows[0].resetText, u"Resets in 0m"_s);
        // No weekly reset from the endpoint: none is made up.
        EXPECT_EQ(rows[1].resetText, u"Reset time unavailable"_s);
        EXPECT_EQ(overviewItems(data)[3].value, u"81%"_s);
    }
    data.usageLastUpdatedAt = now.addSecs(-300);
    EXPECT_EQ(headerChipTexts(data, now).mid(0, 2), (QStringList{ u"Updated 5m ago"_s, u"Plan Max 5x"_s }));
    EXPECT_EQ(providerPanels(data, now)[1].planLabel, u"Max 5x"_s);
}

// An estimate from the logs whose plan was only guessed from its largest block (a sign-in with an
// API key has none): its limits are not known, so no share is shown anywhere and the plan is unknown;
// the tokens the logs hold still count.
TEST(UsageDashboardFigures, AnEstimateWithAGuessedPlanShowsNoLimits)
{
    UsageDashboardData data = loadedData();
    ClaudeSessionUsage estimate;
    estimate.currentTokens = 400'000;
    estimate.tokenLimit = 230'000;
    estimate.weeklyTokens = 900'000;
    estimate.weeklyTokenBudget = 2'300'000;
    estimate.planType = ClaudePlanType::CustomMax;
    estimate.planDisplayName = u"Custom Max"_s;
    estimate.sessionEndTime = now.addSecs(3600);
    estimate.isPlanKnown = false;
    data.sessionUsage = estimate;
    EXPECT_TRUE(claudeLimitItems(data, now).isEmpty());
    EXPECT_EQ(overviewItems(data)[3].value, u"—"_s);
    EXPECT_EQ(providerPanels(data, now)[1].planLabel, u"Unknown"_s);
    EXPECT_EQ(headerChipTexts(data, now)[1], u"Plan Unknown"_s);
    EXPECT_TRUE(ProviderUsage::claudeUsageWindows(estimate).isEmpty());
    const ProviderUsageSummary summary = ProviderUsage::makeSummary(
        { .claudeSessionUsage = estimate, .codexRateLimitUsage = std::nullopt, .hasLoadedUsageData = true });
    EXPECT_EQ(summary.statusText(), u"Limits unavailable"_s);

    // The same estimate under a plan the CLI's configuration names: an estimate against that limit.
    estimate.isPlanKnown = true;
    data.sessionUsage = estimate;
    ASSERT_EQ(claudeLimitItems(data, now).size(), 2);
    EXPECT_EQ(claudeLimitItems(data, now)[0].remainingFraction, 0);
    EXPECT_EQ(ProviderUsage::claudeUsageWindows(estimate).first().percentLeftText(), u"≈0%"_s);
}

TEST(UsageDashboardFigures, CodexPanelShowsItsWindowsOrWhyNot)
{
    UsageDashboardData data = loadedData();
    QList<ProviderUsagePanelItem> panels = providerPanels(data, now);
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0].provider, u"codex"_s);
    EXPECT_TRUE(panels[0].limits.isEmpty());
    // A Codex no login signs in has no plan to name.
    EXPECT_EQ(panels[0].planLabel, u"Not signed in"_s);
    EXPECT_EQ(panels[0].unavailableMessage, u"Connect Codex to see your limits."_s);
    data.isCodexConnected = true;
    EXPECT_EQ(
        providerPanels(data, now)[0].unavailableMessage, u"Codex limits are unavailable with this CLI version."_s);
    EXPECT_EQ(providerPanels(data, now)[0].planLabel, u"ChatGPT"_s);

    CodexRateLimitUsage codex;
    codex.planDisplayName = u"Plus"_s;
    // Only the secondary window, without a length: its row is the first and reads "Primary limit".
    codex.secondary = CodexRateLimitWindow{ 130, std::nullopt, std::nullopt };
    data.codexUsage = codex;
    QList<ProviderUsageLimitItem> rows = codexLimitItems(data, now);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, u"codex-0"_s);
    EXPECT_EQ(rows[0].title, u"Primary limit"_s);
    EXPECT_EQ(rows[0].remainingFraction, 0);
    EXPECT_EQ(rows[0].resetText, u"Reset time unavailable"_s);

    codex.primary = CodexRateLimitWindow{ -4, 300, now.addSecs(45 * 60) };
    codex.secondary = CodexRateLimitWindow{ 25, 10080, now.addSecs(86400) };
    data.codexUsage = codex;
    rows = codexLimitItems(data, now);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].title + u'|' + rows[0].resetText, u"5-hour|Resets in 45m"_s);
    EXPECT_EQ(rows[0].remainingFraction, 1);
    EXPECT_EQ(rows[1].id + u'|' + rows[1].title + u'|' + rows[1].resetText, u"codex-1|Weekly|Resets in 1d 0h"_s);
    EXPECT_DOUBLE_EQ(rows[1].remainingFraction, 0.75);
    EXPECT_EQ(providerPanels(data, now)[0].planLabel, u"Plus"_s);
}

ClaudeEstimatedCostUsage costRecord(const QDateTime &asOf)
{
    ClaudeEstimatedCostUsage cost;
    cost.asOf = asOf;
    cost.todayCostUSD = 1.5;
    cost.weekCostUSD = 12.25;
    cost.monthCostUSD = 40;
    cost.totalCostUSD = 1234.567;
    return cost;
}

TEST(UsageDashboardFigures, CostTilesComeFromTheRecord)
{
    UsageDashboardData data = loadedData();
    EXPECT_TRUE(costSummaryItems(data).isEmpty());
    data.setEstimatedCostUsage(costRecord(now));
    const QList<UsageStatTileItem> tiles = costSummaryItems(data, QLocale(QLocale::English, QLocale::UnitedStates));
    QStringList texts;
    for (const UsageStatTileItem &tile : tiles)
        texts << tile.label + u'=' + tile.value;
    EXPECT_EQ(texts,
        (QStringList{ u"Today=$1.50"_s, u"This Week=$12.25"_s, u"This Month=$40.00"_s, u"All Tracked=$1,234.57"_s }));
}

TEST(UsageDashboardFigures, EqualityComparesTheCostRecordByItsKey)
{
    UsageDashboardData a = loadedData();
    UsageDashboardData b = a;
    EXPECT_EQ(a, b);
    // A new cost record where there was none is a change.
    b.setEstimatedCostUsage(costRecord(now));
    EXPECT_NE(a, b);
    // Different entries under an equal key: no change.
    a.setEstimatedCostUsage(costRecord(now));
    ClaudeEstimatedCostUsage other = costRecord(now);
    other.topModelByTokens = ClaudeModelTokenBreakdown{ u"x"_s, u"X"_s, 5 };
    a.setEstimatedCostUsage(other);
    EXPECT_EQ(a, b);
    // A recomputation carries a new asOf.
    a.setEstimatedCostUsage(costRecord(now.addSecs(1)));
    EXPECT_NE(a, b);
    // Session usage that differs only in whether the endpoint held a five-hour window: no change.
    a = b;
    ClaudeSessionUsage usage;
    usage.sessionEndTime = now;
    a.sessionUsage = usage;
    usage.hasActiveSessionWindow = false;
    b.sessionUsage = usage;
    EXPECT_EQ(a, b);
    b.isCodexConnected = true;
    EXPECT_NE(a, b);
}

TEST(UsageDashboardFigures, BarColoursBrightenFromFirstToLast)
{
    const UsageHsv single = barColor(0, 1, 0.58, 0.55, 0.86, 0.04, 0.12, 0.12);
    EXPECT_NEAR(single.hue, 0.60, 1e-9);
    EXPECT_NEAR(single.saturation, 0.61, 1e-9);
    EXPECT_NEAR(single.brightness, 0.92, 1e-9);
    const UsageHsv last = barColor(33, 34, 0.58, 0.55, 0.86, 0.04, 0.12, 0.12);
    EXPECT_NEAR(last.hue, 0.62, 1e-9);
    EXPECT_NEAR(last.brightness, 0.98, 1e-9);
    EXPECT_EQ(barColor(0, 34, 0.58, 0.55, 0.86, 0.04, 0.12, 0.12), (UsageHsv{ 0.58, 0.55, 0.86 }));
}

} // namespace
