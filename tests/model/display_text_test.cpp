#include "model/display_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct AgeCase {
    const char *name;
    qint64 ageSeconds;
    const char *label;
};

class CompactRelativeAge : public testing::TestWithParam<AgeCase>
{
};

} // namespace

TEST_P(CompactRelativeAge, GivesTheLabelOfTheAge)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(
        DisplayText::compactRelativeAge(now.addSecs(-GetParam().ageSeconds), now), QString::fromUtf8(GetParam().label));
}

INSTANTIATE_TEST_SUITE_P(Ages, CompactRelativeAge,
    testing::Values(AgeCase{ "Seconds59", 59, "now" }, AgeCase{ "Future", -3600, "now" }, AgeCase{ "Minute", 60, "1m" },
        AgeCase{ "AlmostAnHour", 59 * 60 + 59, "59m" }, AgeCase{ "Hour", 3600, "1h" },
        AgeCase{ "AlmostADay", 23 * 3600 + 59 * 60, "23h" }, AgeCase{ "Day", 86400, "1d" },
        AgeCase{ "AlmostAWeek", 6 * 86400 + 23 * 3600, "6d" }, AgeCase{ "Week", 7 * 86400, "1w" },
        AgeCase{ "Days34", 34 * 86400, "4w" }, AgeCase{ "Days35", 35 * 86400, "1mo" },
        AgeCase{ "Days359", 359 * 86400, "11mo" }, AgeCase{ "Days360", 360 * 86400, "1y" },
        AgeCase{ "Days729", 729 * 86400, "1y" }, AgeCase{ "Days730", 730 * 86400, "2y" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CapitalizingFirstLetter, UpperCasesTheFirstLetterOfTheTrimmedTitle)
{
    EXPECT_EQ(DisplayText::capitalizingFirstLetter(u"  fix the parser \n"_s), u"Fix the parser"_s);
    EXPECT_EQ(DisplayText::capitalizingFirstLetter(u"3 bugs in iOS"_s), u"3 Bugs in iOS"_s);
    EXPECT_EQ(DisplayText::capitalizingFirstLetter(u"¿qué pasa?"_s), u"¿Qué pasa?"_s);
    EXPECT_EQ(DisplayText::capitalizingFirstLetter(u"ßtraße"_s), u"SStraße"_s);
    EXPECT_EQ(DisplayText::capitalizingFirstLetter(u"  42 7 "_s), u"42 7"_s);
    EXPECT_EQ(DisplayText::capitalizingFirstLetter(u" \n "_s), u" \n "_s);
    EXPECT_EQ(DisplayText::capitalizingFirstLetter(u"éclair"_s), u"Éclair"_s);
}
