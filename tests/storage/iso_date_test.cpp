#include "storage/detail/iso_date.h"

#include <gtest/gtest.h>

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
