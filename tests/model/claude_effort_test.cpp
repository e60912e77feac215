#include "model/claude_effort.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct EffortCase {
    const char *text;
    std::optional<ClaudeEffort> effort;
};

class ParseClaudeEffort : public testing::TestWithParam<EffortCase>
{
};

} // namespace

TEST_P(ParseClaudeEffort, ReadsNamesLeniently)
{
    EXPECT_EQ(parseClaudeEffort(QString::fromUtf8(GetParam().text)), GetParam().effort) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Names, ParseClaudeEffort,
    testing::Values(EffortCase{ "low", ClaudeEffort::Low }, EffortCase{ "Medium", ClaudeEffort::Medium },
        EffortCase{ " High", ClaudeEffort::High }, EffortCase{ "xhigh", ClaudeEffort::Xhigh },
        EffortCase{ "  Extra_HIGH \n", ClaudeEffort::Xhigh }, EffortCase{ "extra-high", ClaudeEffort::Xhigh },
        EffortCase{ "max", ClaudeEffort::Max }, EffortCase{ "ULTRA", ClaudeEffort::Ultra },
        EffortCase{ "ULTRA-CODE", ClaudeEffort::Ultracode }, EffortCase{ "ultra_code", ClaudeEffort::Ultracode },
        EffortCase{ "ultracode", ClaudeEffort::Ultracode }, EffortCase{ "extra high", std::nullopt },
        EffortCase{ "minimal", std::nullopt }, EffortCase{ "", std::nullopt }));

TEST(ClaudeEffort, RawValuesAreExact)
{
    EXPECT_EQ(fromRawValue<ClaudeEffort>(u"high"), ClaudeEffort::High);
    EXPECT_FALSE(fromRawValue<ClaudeEffort>(u"High"));
    EXPECT_FALSE(fromRawValue<ClaudeEffort>(u" high"));
    EXPECT_FALSE(fromRawValue<ClaudeEffort>(u"extra_high"));
}

TEST(ClaudeEffort, DisplayNamesAndTints)
{
    QStringList names;
    QList<ReasoningEnergyTint> tints;
    for (const ClaudeEffort effort : allCases<ClaudeEffort>()) {
        names << displayName(effort);
        tints << energyTint(effort);
    }
    EXPECT_EQ(names,
        (QStringList{ u"Low"_s, u"Medium"_s, u"High"_s, u"Extra High"_s, u"Max"_s, u"Ultra"_s, u"Ultracode"_s }));
    using enum ReasoningEnergyTint;
    EXPECT_EQ(tints, (QList<ReasoningEnergyTint>{ Blue, Blue, Blue, Blue, Purple, Purple, Purple }));
}

TEST(ReasoningEnergyTint, GradientStops)
{
    const auto purple = gradientStops(ReasoningEnergyTint::Purple);
    ASSERT_EQ(purple.size(), 3);
    EXPECT_EQ(purple[0], (GradientStop{ 0, { 0.31, 0.2, 0.87, 1 } }));
    EXPECT_EQ(purple[1], (GradientStop{ 0.52, { 0.52, 0.26, 0.95, 1 } }));
    EXPECT_EQ(purple[2], (GradientStop{ 1, { 0.84, 0.35, 0.94, 1 } }));

    const auto blue = gradientStops(ReasoningEnergyTint::Blue);
    ASSERT_EQ(blue.size(), 3);
    EXPECT_EQ(blue[0].color, blue[1].color);
    EXPECT_EQ(blue[1].location, 0.52);
    EXPECT_EQ(blue[2].location, 1);
    EXPECT_EQ(blue[2].color.alpha, 0.92);
    EXPECT_NE(blue[2].color.blue, 0);
}
