#include "storage/detail/iso_date.h"

#include <gtest/gtest.h>
#include <limits>

TEST(IsoDate, FormatsWholeSecondsInUtcAndReadsThemBack)
{
    const std::pair<const char *, const char *> cases[] = {
        { "2026-01-31T09:15:00.999Z", "2026-01-31T09:15:00Z" },
        { "2024-02-29T23:59:59Z", "2024-02-29T23:59:59Z" },
        { "2026-01-31T10:15:00+01:00", "2026-01-31T09:15:00Z" },
        { "1970-01-01T00:00:00Z", "1970-01-01T00:00:00Z" },
        { "1969-12-31T23:59:59.500Z", "1969-12-31T23:59:59Z" },
        { "0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z" },
        { "9999-12-31T23:59:59Z", "9999-12-31T23:59:59Z" },
    };
    for (const auto &[input, formatted] : cases) {
        const auto msecs = IsoDate::parseMsecs(std::string_view(input), true);
        ASSERT_TRUE(msecs) << input;
        EXPECT_EQ(IsoDate::formatSeconds(*msecs), QByteArray(formatted)) << input;
        EXPECT_EQ(IsoDate::parseMsecs(std::string_view(formatted), false), *msecs - (*msecs % 1000 + 1000) % 1000)
            << input;
    }
    EXPECT_FALSE(IsoDate::parseMsecs(std::string_view("2026-01-31T09:15:00.5Z"), false)) << "no fraction allowed";
}

TEST(IsoDate, ReadsAndWritesTheSameRange)
{
    // Offsets that take a date out of the years 1 to 9999 are refused, as the years themselves are.
    for (const char *outside : { "0001-01-01T00:30:00+01:00", "9999-12-31T23:30:00-01:00", "0000-12-31T23:00:00Z" })
        EXPECT_FALSE(IsoDate::parseMsecs(std::string_view(outside), false)) << outside;
    EXPECT_EQ(IsoDate::parseMsecs(std::string_view("0001-01-01T01:00:00+01:00"), false), IsoDate::earliestMsecs());

    // Anything written reads back, also a time outside the range.
    const qint64 day = 86'400'000;
    for (const qint64 msecs : { IsoDate::earliestMsecs() - day, IsoDate::latestMsecs() + day,
             std::numeric_limits<qint64>::min() / 2, std::numeric_limits<qint64>::max() / 2 }) {
        const QByteArray written = IsoDate::formatSeconds(msecs);
        EXPECT_TRUE(IsoDate::parseMsecs(std::string_view(written.constData(), written.size()), false))
            << written.toStdString();
    }
}
