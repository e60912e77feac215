#include "usage/claude_usage_entries.h"
#include "usage/usage_token_terrain.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;
using namespace UsageTokenTerrain;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

// Values worked out apart from this code, with Python's hashlib:
//   d = hashlib.sha256((salt + "|" + key).encode()).digest(); int.from_bytes(d[:8], "big") / 2**64
TEST(UsageTokenTerrain, StableUnitValuesAreTheReferenceDigests)
{
    struct Case {
        const char *key;
        const char *salt;
        double value;
    };
    for (const Case &c : {
             Case{ "/Users/dev/corvane", "x", 0.676546423963338 },
             Case{ "/Users/dev/corvane", "z", 0.3214987758389178 },
             // The salt comes first: the texts swapped hash "/Users/dev/corvane|x".
             Case{ "x", "/Users/dev/corvane", 0.019139983113162742 },
             Case{ "", "x", 0.6290002948731038 },
             Case{ "", "", 0.7964754028909095 },
             Case{ "/home/ana/Projekte/Bücher", "z", 0.9767107521770068 },
             Case{ "/work/app", "x", 0.8657382384725852 },
             Case{ "/work/app", "z", 0.9917588429461367 },
         }) {
        const QString key = QString::fromUtf8(c.key);
        const QString salt = QString::fromUtf8(c.salt);
        EXPECT_EQ(stableUnitValue(key, salt), c.value) << c.salt << "|" << c.key;
        EXPECT_EQ(stableUnitValue(key, salt), stableUnitValue(key, salt));
    }
    EXPECT_NE(stableUnitValue(u"/work/app"_s, u"x"_s), stableUnitValue(u"/work/app"_s, u"z"_s));
}

TEST(UsageTokenTerrain, CompactTokenCountsFollowTheLocale)
{
    struct Case {
        qint64 count;
        const char *english;
        const char *german;
    };
    for (const Case &c : {
             Case{ 0, "0", "0" },
             Case{ 950, "950", "950" },
             Case{ 999, "999", "999" },
             Case{ 1000, "1K", "1K" },
             Case{ 1500, "1.5K", "1,5K" },
             Case{ 12000, "12K", "12K" },
             Case{ 12345, "12.3K", "12,3K" },
             // The threshold is tested before rounding, and the thousands are not grouped.
             Case{ 999999, "1000K", "1000K" },
             Case{ 1234567, "1.2M", "1,2M" },
             Case{ 2000000, "2M", "2M" },
             Case{ 2500000, "2.5M", "2,5M" },
             // Large counts take the next unit.
             Case{ 1234567890, "1.2B", "1,2B" },
             Case{ 2500000000000, "2.5T", "2,5T" },
             Case{ std::numeric_limits<qint64>::max(), "9223372T", "9223372T" },
             Case{ -1500, "-1.5K", "-1,5K" },
             Case{ -42, "-42", "-42" },
         }) {
        EXPECT_EQ(compactTokenCount(c.count, english), QString::fromUtf8(c.english)) << c.count;
        EXPECT_EQ(compactTokenCount(c.count, german), QString::fromUtf8(c.german)) << c.count;
    }
}

ClaudeUsageEntry entry(
    std::optional<QString> path, qint64 input, qint64 output = 0, qint64 cacheCreation = 0, qint64 cacheRead = 0)
{
    ClaudeUsageEntry entry;
    entry.projectPath = std::move(path);
    entry.inputTokens = input;
    entry.outputTokens = output;
    entry.cacheCreationTokens = cacheCreation;
    entry.cacheReadTokens = cacheRead;
    return entry;
}

TEST(UsageTokenTerrain, ProjectTotalsAddEveryCountPerTrimmedPath)
{
    const auto entries = ClaudeUsageEntries::fromList({
        entry(u"/work/app"_s, 100, 20, 3, 4),
        entry(u"  /work/app\n"_s, 1000),
        entry(u"   "_s, 500),
        entry(std::nullopt, 700),
        entry(u"/work/web"_s, 5, -20), // a negative sum adds nothing, but the path is listed
        entry(u"/work/cli"_s, 0),
    });
    const QHash<QString, qint64> expected{ { u"/work/app"_s, 1127 }, { u"/work/web"_s, 0 }, { u"/work/cli"_s, 0 } };
    EXPECT_EQ(projectTokenTotals(entries), expected);
    EXPECT_TRUE(
        projectTokenTotals(ClaudeUsageEntries::fromList({ entry(u" "_s, 5), entry(std::nullopt, 9) })).isEmpty());
    EXPECT_TRUE(projectTokenTotals(ClaudeUsageEntries()).isEmpty());
}

TEST(UsageTokenTerrain, TerrainProjectsTakeTitlesAndCountsByPath)
{
    const QString home = u"/home/ana"_s;
    QList<UsageTokenTerrainProject> projects = makeTerrainProjects(
        { { u"/work/app"_s, 10 }, { u"/work/web "_s, 20 }, { u"/home/ana/"_s, 30 }, { u"/"_s, 40 } },
        { { u"/work/app"_s, u"The App"_s } }, { { u"/work/app"_s, 7 } }, home);
    std::ranges::sort(projects, {}, &UsageTokenTerrainProject::tokenTotal);
    const QList<UsageTokenTerrainProject> expected{
        { u"/work/app"_s, u"The App"_s, 7, 10 },
        { u"/work/web "_s, u"web"_s, 0, 20 },
        { u"/home/ana/"_s, u"~/"_s, 0, 30 },
        { u"/"_s, u"/"_s, 0, 40 },
    };
    EXPECT_EQ(projects, expected);
    EXPECT_TRUE(makeTerrainProjects({}, {}, {}, home).isEmpty());
}

UsageSnapshot::ProjectBucket bucket(const QString &id, const QString &title, qint64 value, qint64 tokens)
{
    return { .id = id, .title = title, .value = value, .estimatedTokens = tokens };
}

QStringList ids(const QList<UsageTokenTerrainProject> &projects)
{
    QStringList list;
    for (const UsageTokenTerrainProject &project : projects)
        list.append(project.id);
    return list;
}

TEST(UsageTokenTerrain, TheFiveHeaviestProjectsAreChosen)
{
    const QList<UsageSnapshot::ProjectBucket> buckets{
        bucket(u"/p/a"_s, u"Alpha"_s, 3, 100),
        bucket(u"/p/b"_s, u"beta"_s, 9, 50),
        bucket(u"/p/c"_s, u"Gamma"_s, 9, 10),
        bucket(u"/p/d"_s, u"delta"_s, 1, 999),
    };
    // Seven projects with usage: the five largest totals, equal totals by title without case.
    const QHash<QString, qint64> totals{ { u"/p/a"_s, 500 }, { u"/p/b"_s, 500 }, { u"/p/c"_s, 900 }, { u"/p/e"_s, 10 },
        { u"/p/f"_s, 700 }, { u"/p/g"_s, 5 }, { u"/p/Aardvark"_s, 500 } };
    const QList<UsageTokenTerrainProject> fromEntries = terrainProjects(buckets, totals, u"/home/ana"_s);
    EXPECT_EQ(ids(fromEntries), (QStringList{ u"/p/c"_s, u"/p/f"_s, u"/p/Aardvark"_s, u"/p/a"_s, u"/p/b"_s }));
    EXPECT_EQ(fromEntries[3], (UsageTokenTerrainProject{ u"/p/a"_s, u"Alpha"_s, 3, 500 }));
    EXPECT_EQ(fromEntries[1].title, u"f"_s);

    // No usable entries, or none at all: the snapshot's projects by message total, then title.
    for (const auto &none : { std::optional<QHash<QString, qint64>>(), std::optional(QHash<QString, qint64>()) }) {
        const QList<UsageTokenTerrainProject> fromSnapshot = terrainProjects(buckets, none, u"/home/ana"_s);
        EXPECT_EQ(ids(fromSnapshot), (QStringList{ u"/p/b"_s, u"/p/c"_s, u"/p/a"_s, u"/p/d"_s }));
        EXPECT_EQ(fromSnapshot[0], (UsageTokenTerrainProject{ u"/p/b"_s, u"beta"_s, 9, 50 }));
    }
    EXPECT_TRUE(terrainProjects({}, std::nullopt, u"/home/ana"_s).isEmpty());
}

TEST(UsageTokenTerrain, OneProjectStandsInTheMiddleAtFullHeight)
{
    const QList<UsageTokenTerrainPeak> peaks = makePeaks({ { u"/work/app"_s, u"app"_s, 4, 1500 } }, english);
    ASSERT_EQ(peaks.size(), 1);
    const UsageTokenTerrainPeak &peak = peaks.first();
    EXPECT_EQ(peak.displayLabel, u"app (1.5K Tokens)"_s);
    EXPECT_EQ(peak.messageCount, 4);
    EXPECT_EQ(peak.estimatedTokens, 1500);
    EXPECT_DOUBLE_EQ(peak.normalizedValue, 1);
    EXPECT_DOUBLE_EQ(peak.amplitude, 1.24);
    EXPECT_DOUBLE_EQ(peak.spreadX, 0.09);
    EXPECT_DOUBLE_EQ(peak.spreadZ, 0.08);
    // Only its own jitter moves it: the reference digests of "x|/work/app" and "z|/work/app".
    EXPECT_DOUBLE_EQ(peak.centerX, (0.8657382384725852 - 0.5) * 0.22);
    EXPECT_DOUBLE_EQ(peak.centerZ, (0.9917588429461367 - 0.5) * 0.64);

    // Without tokens the reference is 1 and the peak is the lowest hill.
    const UsageTokenTerrainPeak flat = makePeaks({ { u"/work/app"_s, u"app"_s, 0, 0 } }, english).first();
    EXPECT_DOUBLE_EQ(flat.normalizedValue, 0.06);
    EXPECT_DOUBLE_EQ(flat.amplitude, 0.06 * 0.86 + 0.38);
    EXPECT_DOUBLE_EQ(flat.spreadX, 0.94 * 0.12 + 0.09);
    EXPECT_DOUBLE_EQ(flat.spreadZ, 0.94 * 0.10 + 0.08);
    EXPECT_EQ(flat.displayLabel, u"app (0 Tokens)"_s);
    EXPECT_TRUE(makePeaks({}).isEmpty());
}

TEST(UsageTokenTerrain, FivePeaksStandEvenlyFromLeftToRight)
{
    const QList<UsageTokenTerrainProject> projects{
        { u"/p/one"_s, u"one"_s, 1, 2000000 },
        { u"/p/two"_s, u"two"_s, 1, 1000000 },
        { u"/p/three"_s, u"three"_s, 1, 999 },
        { u"/p/four"_s, u"four"_s, 1, 1 },
        // A later project above the first (the snapshot's order) is capped at full height.
        { u"/p/five"_s, u"five"_s, 1, 3000000 },
    };
    const QList<UsageTokenTerrainPeak> peaks = makePeaks(projects, german);
    ASSERT_EQ(peaks.size(), 5);
    const double bases[] = { -0.78, -0.39, 0, 0.39, 0.78 };
    const double normalized[] = { 1, 0.5, 0.06, 0.06, 1 };
    const char *labels[]
        = { "one (2M Tokens)", "two (1M Tokens)", "three (999 Tokens)", "four (1 Tokens)", "five (3M Tokens)" };
    for (qsizetype i = 0; i < peaks.size(); ++i) {
        const UsageTokenTerrainPeak &peak = peaks[i];
        EXPECT_NEAR(peak.centerX - (stableUnitValue(peak.id, u"x"_s) - 0.5) * 0.22, bases[i], 1e-12) << i;
        EXPECT_NEAR(peak.centerZ, (stableUnitValue(peak.id, u"z"_s) - 0.5) * 0.64, 1e-12) << i;
        EXPECT_LE(std::abs(peak.centerZ), 0.36);
        EXPECT_DOUBLE_EQ(peak.normalizedValue, normalized[i]) << i;
        EXPECT_EQ(peak.displayLabel, QString::fromUtf8(labels[i]));
    }
}

} // namespace
