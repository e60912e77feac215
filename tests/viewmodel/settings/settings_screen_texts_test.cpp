#include "viewmodel/settings/screen/settings_screen_texts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace Texts = SettingsScreenTexts;

namespace {

TEST(SettingsScreenTexts, LimitMenusListTheCurrentValueInItsSortedPlaceAndZeroLast)
{
    struct Case {
        QList<int> presets;
        int current;
        QList<int> options;
    };
    const QList<Case> cases{
        { Texts::agePresetDays, 45, { 3, 7, 10, 14, 30, 45, 60, 90, 180, 365, 0 } },
        { Texts::agePresetDays, 0, { 3, 7, 10, 14, 30, 60, 90, 180, 365, 0 } },
        { Texts::agePresetDays, 7, { 3, 7, 10, 14, 30, 60, 90, 180, 365, 0 } },
        { Texts::agePresetDays, 400, { 3, 7, 10, 14, 30, 60, 90, 180, 365, 400, 0 } },
        { Texts::countPresets, 1000, { 100, 150, 200, 250, 300, 500, 1000, 0 } },
        { Texts::countPresets, -5, { 100, 150, 200, 250, 300, 500, 1000, 0 } },
        { Texts::countPresets, 42, { 42, 100, 150, 200, 250, 300, 500, 1000, 0 } },
        { {}, 0, { 0 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Texts::threadVisibilityOptions(c.presets, c.current), c.options) << c.current;
}

TEST(SettingsScreenTexts, LabelsOfLimitsVolumeVersionStarfieldAndGlass)
{
    EXPECT_EQ(Texts::ageText(0), u"All history"_s);
    EXPECT_EQ(Texts::ageText(45), u"Last 45 days"_s);
    EXPECT_EQ(Texts::ageText(1), u"Last 1 days"_s);
    EXPECT_EQ(Texts::countText(0), u"No limit"_s);
    EXPECT_EQ(Texts::countText(1000), u"1000"_s);

    const QList<std::pair<double, QString>> volumes{ { 0.7, u"70%"_s }, { 0.004, u"0%"_s }, { 0.005, u"1%"_s },
        { 0, u"0%"_s }, { 1, u"100%"_s }, { 0.125, u"13%"_s } };
    for (const auto &[volume, text] : volumes)
        EXPECT_EQ(Texts::volumeText(volume), text) << volume;

    EXPECT_EQ(Texts::appVersionText(std::nullopt, std::nullopt), u"0.0 (0)"_s);
    EXPECT_EQ(Texts::appVersionText(u"2.3.1"_s, u"58"_s), u"2.3.1 (58)"_s);
    EXPECT_EQ(Texts::appVersionText(u" \n"_s, u""_s), u"0.0 (0)"_s);
    EXPECT_EQ(Texts::appVersionText(u" 2.3 "_s, u"7"_s), u" 2.3  (7)"_s); // kept as stored, untrimmed

    EXPECT_EQ(Texts::starfieldDetail(u"classic"_s), u"The original sparse starfield."_s);
    EXPECT_EQ(Texts::starfieldDetail(u"warp"_s), u"The original sparse starfield."_s);
    EXPECT_EQ(Texts::starfieldDetail(u"hyperspace"_s), u"Long streaks, faster jump, faint nebula."_s);

    EXPECT_TRUE(Texts::isMoreOpaqueGlass(u"moreOpaque"_s));
    EXPECT_FALSE(Texts::isMoreOpaqueGlass(u"MoreOpaque"_s));
    EXPECT_FALSE(Texts::isMoreOpaqueGlass(u"standard"_s));

    EXPECT_FALSE(Texts::canConnectKey(u"  \n\t "_s));
    EXPECT_TRUE(Texts::canConnectKey(u"  k "_s));
}

} // namespace
