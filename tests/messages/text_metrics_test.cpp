#include "messages/text_metrics.h"

#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

struct MetricCase {
    const char *name;
    QString text;
    qsizetype length;
    qsizetype estimate;
};

class TextMetricValues : public testing::TestWithParam<MetricCase>
{
};

TEST_P(TextMetricValues, MeasureAndEstimate)
{
    const MetricCase &param = GetParam();
    for (int pass = 0; pass < 2; ++pass) { // the second pass is answered from the caches
        EXPECT_EQ(TextMetrics::cachedUTF16Length(param.text), param.length) << "pass " << pass;
        EXPECT_EQ(TextMetrics::cachedTokenEstimate(param.text), param.estimate) << "pass " << pass;
    }
}

INSTANTIATE_TEST_SUITE_P(TextMetrics, TextMetricValues,
    testing::Values(MetricCase{ "Empty", u""_s, 0, 0 }, MetricCase{ "BlanksAndLineBreaks", u"  \n\t \r\n"_s, 7, 0 },
        MetricCase{ "OneLetter", u"a"_s, 1, 1 }, MetricCase{ "QuarterOfLengthRoundsUp", u"hello world"_s, 11, 3 },
        MetricCase{ "WordCountWins", u"a b c d e f"_s, 11, 6 },
        MetricCase{ "OuterWhiteSpaceIsNotCounted", u"  hello world \n"_s, 15, 3 },
        MetricCase{ "LineBreaksSeparateWords", u"a\nb\tc"_s, 5, 3 },
        MetricCase{ "CharacterBeyondTheBasicPlaneCountsTwo", u"\U0001F600"_s, 2, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextMetrics, LengthCacheStaysBoundedAndRecomputesEvictedTexts)
{
    for (int i = 0; i < 1600; ++i)
        TextMetrics::cachedUTF16Length(u"text number %1"_s.arg(i));
    EXPECT_LE(TextMetrics::lengthCacheCount(), 1500);
    EXPECT_GT(TextMetrics::lengthCacheCount(), 0);
    EXPECT_EQ(TextMetrics::cachedUTF16Length(u"text number 0"_s), 13);

    for (int i = 0; i < 1300; ++i)
        TextMetrics::cachedTokenEstimate(u"estimate number %1"_s.arg(i));
    EXPECT_LE(TextMetrics::tokenEstimateCacheCount(), 1200);
}

TEST(TextMetrics, ConcurrentCallersAgree)
{
    QList<QFuture<bool>> workers;
    for (int worker = 0; worker < 6; ++worker) {
        workers.append(QtConcurrent::run([] {
            bool agreed = true;
            for (int i = 0; i < 3000; ++i) {
                const QString text = QString(1 + i % 97, u'x') + u" tail"_s;
                agreed &= TextMetrics::cachedUTF16Length(text) == text.size();
                agreed &= TextMetrics::cachedTokenEstimate(text)
                    == std::max<qsizetype>((text.size() + 3) / 4, i % 97 ? 2 : 1);
            }
            return agreed;
        }));
    }
    for (QFuture<bool> &future : workers)
        EXPECT_TRUE(future.result());
}
