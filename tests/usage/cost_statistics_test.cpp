#include "usage/claude_cost_statistics.h"
#include "usage/claude_data_loader.h"
#include "usage/usage_log_format.h"
#include "usage_test_support.h"
#include "virtual_clock.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QTimeZone berlin("Europe/Berlin");

// Wednesday 12 March 2025, 12:00 in Berlin (UTC+1).
QDateTime wednesdayNoon()
{
    return QDateTime(QDate(2025, 3, 12), QTime(12, 0), berlin);
}

QDateTime berlinTime(QDate date, QTime time)
{
    return QDateTime(date, time, berlin);
}

ClaudeUsageEntry entry(const QDateTime &time, qint64 input, qint64 output = 0,
    std::optional<QString> model = u"claude-sonnet-4-5"_s, qint64 cacheCreation = 0, qint64 cacheRead = 0)
{
    ClaudeUsageEntry e;
    e.timestampNs = usageNanoseconds(time);
    e.inputTokens = input;
    e.outputTokens = output;
    e.cacheCreationTokens = cacheCreation;
    e.cacheReadTokens = cacheRead;
    e.model = std::move(model);
    return e;
}

ClaudeEstimatedCostUsage statistics(const QList<ClaudeUsageEntry> &entries)
{
    const auto usage = ClaudeCostStatistics::compute(ClaudeUsageEntries::fromList(entries), wednesdayNoon(), berlin);
    EXPECT_TRUE(usage);
    return usage.value_or(ClaudeEstimatedCostUsage{});
}

struct ModelCase {
    const char *name;
    const char *id;
    double input;
    double output;
    const char *displayName;
};

class Models : public testing::TestWithParam<ModelCase>
{
};

TEST_P(Models, HaveTheirPriceAndName)
{
    const auto id = GetParam().id ? std::optional(QString::fromUtf8(GetParam().id)) : std::nullopt;
    EXPECT_EQ(ClaudeCostStatistics::apiCostRates(id), (APICostRates{ GetParam().input, GetParam().output }));
    EXPECT_EQ(ClaudeCostStatistics::modelDisplayName(id), QString::fromUtf8(GetParam().displayName));
}

INSTANTIATE_TEST_SUITE_P(ClaudeCostStatistics, Models,
    testing::Values(ModelCase{ "Opus41Dated", "claude-opus-4-1-20250805", 15, 75, "Claude Opus 4.1" },
        ModelCase{ "Opus4Dated", "claude-opus-4-20250514", 15, 75, "Claude Opus 4" },
        ModelCase{ "Underscores", " claude_opus_4_5 ", 5, 25, "Claude Opus 4.5" },
        ModelCase{ "OldHaikuNaming", "claude-3-5-haiku-20241022", 1, 5, "Claude Haiku 3.5" },
        ModelCase{ "Fable52BeforeFable5", "claude-fable-5-2", 8, 40, "Claude Fable 5.2" },
        ModelCase{ "Fable51NamedButPricedAsFable5", "claude-fable-5-1", 10, 50, "Claude Fable 5.1" },
        ModelCase{ "Haiku55", "claude-haiku-5.5", 0.1, 0.5, "Claude Haiku 5.5" },
        ModelCase{ "Unknown", "Some-Model", 3, 15, "Some-Model" },
        ModelCase{ "None", nullptr, 3, 15, "Unknown model" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClaudeCostStatistics, PricesCacheWritesAndReadsFromTheInputPrice)
{
    const auto usage
        = statistics({ entry(wednesdayNoon(), 1'000'000, 100'000, u"claude-sonnet-4-5"_s, 200'000, 1'000'000) });
    EXPECT_NEAR(usage.totalCostUSD, 3 + 1.5 + 0.75 + 0.3, 1e-9);
    EXPECT_NEAR(usage.todayCostUSD, 5.55, 1e-9);
    ASSERT_EQ(usage.modelCosts.size(), 1);
    EXPECT_EQ(usage.modelCosts[0].id, u"claude-sonnet-4-5"_s);
    EXPECT_EQ(usage.modelCosts[0].modelName, u"Claude Sonnet 4.5"_s);
    EXPECT_EQ(
        std::pair(usage.modelCosts[0].inputRatePerMTok, usage.modelCosts[0].outputRatePerMTok), std::pair(3.0, 15.0));
}

TEST(ClaudeCostStatistics, RollingWeekAndMonthStartAtLocalMidnight)
{
    const QDate today(2025, 3, 12);
    const auto usage = statistics({
        entry(berlinTime(today.addDays(-30), QTime(12, 0)), 4'000'000), // 12 $
        entry(berlinTime(today.addDays(-7), QTime(23, 59)), 1'000'000), // 3 $
        entry(berlinTime(today.addDays(-6), QTime(23, 59)), 2'000'000), // 6 $
    });
    EXPECT_NEAR(usage.weekCostUSD, 6, 1e-9);
    EXPECT_NEAR(usage.monthCostUSD, 9, 1e-9);
    EXPECT_NEAR(usage.totalCostUSD, 21, 1e-9);
    EXPECT_EQ(usage.todayCostUSD, 0);
    EXPECT_EQ(usage.daysTracked, 31);
    ASSERT_EQ(usage.dailyBuckets.size(), 34);
    EXPECT_EQ(usage.dailyBuckets.first().date, berlinTime(today.addDays(-33), QTime(0, 0)));
    EXPECT_NEAR(usage.dailyBuckets[33 - 6].amountUSD, 6, 1e-9);
    EXPECT_NEAR(usage.dailyBuckets[33 - 7].amountUSD, 3, 1e-9);
}

// A stamp written with its zone's offset counts on the day of its instant: 23:30 at UTC-5 on the
// 23rd is 04:30 UTC on the 24th.
TEST(ClaudeCostStatistics, AStampsOffsetIsAppliedBeforeItsDayIsTaken)
{
    const auto line
        = UsageLogFormat::parseUsageLine(assistantLine("2026-12-23T23:30:00-05:00", "m", "r", 100, 20, 0, 0));
    ASSERT_TRUE(line);
    const QTimeZone utc = QTimeZone::utc();
    const auto usage = ClaudeCostStatistics::compute(
        ClaudeUsageEntries::fromList({ *line }), QDateTime(QDate(2026, 12, 25), QTime(12, 0), utc), utc);
    ASSERT_TRUE(usage);
    const auto tokensOn = [&](QDate day) {
        for (const ClaudeTokenDayBucket &bucket : usage->heatmapBuckets) {
            if (bucket.date == day.startOfDay(utc))
                return bucket.totalTokens();
        }
        return qint64(-1);
    };
    EXPECT_EQ(tokensOn(QDate(2026, 12, 23)), 0);
    EXPECT_EQ(tokensOn(QDate(2026, 12, 24)), 120);
}

TEST(ClaudeCostStatistics, HeatmapRunsOverWholeWeeksToThisSunday)
{
    const auto usage = statistics({ entry(wednesdayNoon(), 10, 5) });
    ASSERT_EQ(usage.heatmapBuckets.size(), 371);
    EXPECT_EQ(usage.heatmapBuckets.first().date, berlinTime(QDate(2024, 3, 11), QTime(0, 0))); // a Monday
    EXPECT_EQ(usage.heatmapBuckets.last().date, berlinTime(QDate(2025, 3, 16), QTime(0, 0))); // a Sunday
    EXPECT_EQ(usage.heatmapBuckets[371 - 7 + 2].totalTokens(), 15); // today, the third of the last seven
    EXPECT_EQ(ClaudeCostStatistics::startOfWeek(QDate(2025, 3, 16)), QDate(2025, 3, 10));
    EXPECT_EQ(ClaudeCostStatistics::startOfWeek(QDate(2025, 3, 10)), QDate(2025, 3, 10));
}

TEST(ClaudeCostStatistics, Streaks)
{
    const QDate today(2025, 3, 12);
    const auto on = [&](int daysAgo) { return entry(berlinTime(today.addDays(-daysAgo), QTime(9, 0)), 1); };
    const auto usage = statistics({ on(8), on(7), on(6), on(5), on(2), on(1), on(0) });
    EXPECT_EQ(usage.currentUsageStreak, 3);
    EXPECT_EQ(usage.longestUsageStreak, 4);
    const auto idleToday = statistics({ on(3), on(2), on(1) });
    EXPECT_EQ(idleToday.currentUsageStreak, 0);
    EXPECT_EQ(idleToday.longestUsageStreak, 3);
}

TEST(ClaudeCostStatistics, ModelsRankedByCostThenNameIgnoringCase)
{
    const QDateTime now = wednesdayNoon();
    const auto usage = statistics({
        entry(now.addDays(-400), 0, 0, u"claude-opus-4-5"_s), // nothing: no cost, no ranking, but the oldest day
        entry(now.addDays(-40), 100'000, 0, u"claude-haiku-3"_s), // 0.025 $
        entry(now, 1000, 0, u"Zeta-Model"_s), entry(now, 1000, 0, u"alpha-model"_s), entry(now, 1000, 0, std::nullopt),
        entry(now, 10, 0, u"ALPHA-model"_s), // shares the key of alpha-model
    });
    QStringList order;
    for (const auto &cost : usage.modelCosts)
        order.append(cost.id);
    // Unknown model and Zeta-Model cost the same: by name.
    EXPECT_EQ(order, (QStringList{ u"claude-haiku-3"_s, u"alpha-model"_s, u"unknown model"_s, u"zeta-model"_s }));
    EXPECT_EQ(usage.modelCosts[1].inputTokens, 1010);
    EXPECT_EQ(usage.modelCosts[1].modelName, u"alpha-model"_s); // the first spelling names the key
    ASSERT_TRUE(usage.topModelByTokens && usage.topModelLast30Days);
    EXPECT_EQ(usage.topModelByTokens->id, u"claude-haiku-3"_s);
    EXPECT_EQ(usage.topModelLast30Days->id, u"alpha-model"_s);
    EXPECT_EQ(usage.daysTracked, 401);
}

// An absent model and an empty one are one model, under the first one's key; an empty key adds up
// like any other.
TEST(ClaudeCostStatistics, BlankModelsAddUpAsOne)
{
    const QDateTime now = wednesdayNoon();
    const auto usage
        = statistics({ entry(now, 1000, 0, u""_s), entry(now, 2000, 0, std::nullopt), entry(now, 500, 0, u""_s) });
    ASSERT_EQ(usage.modelCosts.size(), 1);
    EXPECT_EQ(usage.modelCosts[0].id, QString());
    EXPECT_EQ(usage.modelCosts[0].modelName, u"Unknown model"_s);
    EXPECT_EQ(usage.modelCosts[0].inputTokens, 3500);
    ASSERT_TRUE(usage.topModelByTokens);
    EXPECT_EQ(usage.topModelByTokens->totalTokens, 3500);
}

// A history as the CLI leaves it: sessions over two weeks in several project folders, answers
// copied into a resumed session's file, lines without usage, and days that cross midnight in
// Berlin but not in UTC. The daily token buckets must equal a sum made here from the raw lines.
TEST_F(UsageLogsTest, DailyTotalsEqualAnIndependentSum)
{
    const QString root = useLogRoot();
    QRandomGenerator random(7);
    QList<QByteArray> written;
    for (int session = 0; session < 12; ++session) {
        QByteArray content;
        QDateTime time = wednesdayNoon().toUTC().addDays(-random.bounded(14)).addSecs(-random.bounded(86'400));
        for (int turn = 0; turn < 40; ++turn) {
            time = time.addSecs(random.bounded(30, 900));
            const QByteArray stamp = time.toString(Qt::ISODateWithMs).toLatin1();
            QByteArray line
                = assistantLine(stamp, "msg_" + QByteArray::number(session) + '_' + QByteArray::number(turn),
                    "req_" + QByteArray::number(turn), random.bounded(1, 50'000), random.bounded(1, 4000),
                    random.bounded(20'000), random.bounded(150'000), turn % 3 ? "claude-opus-4-5" : "claude-haiku-4-5");
            // A resumed session starts with copies of the earlier session's answers.
            if (session > 0 && turn < 5 && !written.isEmpty())
                content += written[random.bounded(written.size())] + '\n';
            content += R"({"type":"user","timestamp":")" + stamp + R"(","message":{"content":"next"}})" + '\n';
            content += line + '\n';
            written.append(line);
        }
        TestEnvironment::writeFile(
            root + u"/-work-p"_s + QString::number(session % 3) + u"/s"_s + QString::number(session) + u".jsonl"_s,
            content);
    }

    // The independent sum: every line with an answer, the first copy of each (message, request)
    // pair by time, bucketed by the Berlin day of its timestamp.
    struct Answer {
        QDateTime time;
        QString key;
        qint64 tokens;
    };
    QList<Answer> answers;
    for (const QByteArray &line : std::as_const(written)) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const QJsonObject usage = object["message"_L1].toObject()["usage"_L1].toObject();
        answers.append({ QDateTime::fromString(object["timestamp"_L1].toString(), Qt::ISODateWithMs),
            object["message"_L1].toObject()["id"_L1].toString() + u'|' + object["requestId"_L1].toString(),
            usage["input_tokens"_L1].toInteger() + usage["output_tokens"_L1].toInteger()
                + usage["cache_creation_input_tokens"_L1].toInteger()
                + usage["cache_read_input_tokens"_L1].toInteger() });
    }
    std::ranges::stable_sort(answers, [](const Answer &a, const Answer &b) { return a.time < b.time; });
    QHash<QDate, qint64> expected;
    QSet<QString> seen;
    for (const Answer &answer : std::as_const(answers)) {
        if (!seen.contains(answer.key)) {
            seen.insert(answer.key);
            expected[answer.time.toTimeZone(berlin).date()] += answer.tokens;
        }
    }

    VirtualClock clock(wednesdayNoon().toUTC());
    ClaudeDataLoader loader(clock);
    loader.setTimeZone(berlin);
    const auto usage = loader.loadEstimatedCostUsage();
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->entries.size(), seen.size());
    QHash<QDate, qint64> actual;
    for (const ClaudeTokenDayBucket &bucket : usage->heatmapBuckets) {
        if (bucket.totalTokens() > 0)
            actual[bucket.date.toTimeZone(berlin).date()] = bucket.totalTokens();
    }
    EXPECT_EQ(actual, expected);

    // The twelve files' models and project paths are kept once for all entries.
    const ClaudeUsageEntries &entries = usage->entries;
    EXPECT_EQ(QSet<QString>(entries.models().cbegin(), entries.models().cend()),
        (QSet<QString>{ u"claude-opus-4-5"_s, u"claude-haiku-4-5"_s }));
    EXPECT_EQ(entries.models().size(), 2);
    EXPECT_EQ(entries.projectPaths().size(), 1);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(entries.models().value(entries.modelIndex(i)), entries.model(i).value_or(QString())) << i;
        ASSERT_EQ(entries.projectPaths().value(entries.projectPathIndex(i)), entries.projectPath(i).value_or(QString()))
            << i;
    }

    // Within 300 s the same statistics come back, computation time included; later they are made
    // again from the cached files.
    const QDateTime firstAsOf = usage->asOf;
    clock.advance(std::chrono::seconds(299));
    EXPECT_EQ(loader.loadEstimatedCostUsage()->asOf, firstAsOf);
    clock.advance(std::chrono::seconds(1));
    const qint64 read = loader.filesRead();
    EXPECT_EQ(loader.loadEstimatedCostUsage()->asOf, clock.now());
    EXPECT_EQ(loader.filesRead(), read);

    // The wall clock set back an hour: statistics dated after now are not served as fresh.
    clock.setWallClockBy(-std::chrono::hours(1));
    EXPECT_EQ(loader.loadEstimatedCostUsage()->asOf, clock.now());
}

} // namespace
