#include "model/shared_cache.h"

#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

struct BoundCase {
    const char *name;
    qsizetype maxCount;
    qsizetype maxCost;
    qsizetype entryCost;
    qsizetype maxKept; // entries that may remain of 100 inserted
};

class SharedCacheBounds : public testing::TestWithParam<BoundCase>
{
};

TEST_P(SharedCacheBounds, KeepsBothLimits)
{
    const BoundCase &param = GetParam();
    SharedCache<int, QString> cache(param.maxCount, param.maxCost);
    for (int key = 0; key < 100; ++key)
        cache.insert(key, QString::number(key), param.entryCost);
    EXPECT_LE(cache.count(), param.maxKept);
    EXPECT_GT(cache.count(), 0);
    // The newest entry survives and reads back.
    EXPECT_EQ(cache.value(99), u"99"_s);
    EXPECT_EQ(cache.value(-1), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(SharedCache, SharedCacheBounds,
    testing::Values(BoundCase{ "CountBound", 10, 1000, 1, 10 }, BoundCase{ "CostBound", 1000, 100, 25, 4 },
        BoundCase{ "ZeroCostCountsAsAnEntry", 10, 1000, 0, 10 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SharedCache, EntryCostlierThanTheWholeBudgetIsNotKept)
{
    SharedCache<QString, int> cache(10, 100);
    cache.insert(u"small"_s, 1, 100);
    cache.insert(u"huge"_s, 2, 101);
    EXPECT_FALSE(cache.contains(u"huge"_s));
    EXPECT_EQ(cache.value(u"small"_s), 1);
}

TEST(SharedCache, ServesManyThreadsAtOnce)
{
    SharedCache<int, int> cache(64, 1 << 20);
    QList<QFuture<void>> workers;
    for (int worker = 0; worker < 8; ++worker) {
        workers.append(QtConcurrent::run([&cache, worker] {
            for (int i = 0; i < 20000; ++i) {
                const int key = (i * 7 + worker) % 200;
                if (const auto value = cache.value(key))
                    ASSERT_EQ(*value, key * 3);
                else
                    cache.insert(key, key * 3, key);
            }
        }));
    }
    for (QFuture<void> &future : workers)
        future.waitForFinished();
    EXPECT_LE(cache.count(), 64);
}
