#include "model/reasoning_halo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using enum ClaudeEffort;

ClaudeModelOption model(const QString &id, QList<ClaudeEffort> efforts)
{
    ClaudeModelOption option;
    option.id = id;
    option.label = id;
    option.supportedEfforts = std::move(efforts);
    return option;
}

struct HaloCase {
    const char *name;
    ReasoningChoice choice;
    std::optional<bool> tier;
    double intensity;
};

class Halo : public testing::TestWithParam<HaloCase>
{
};

TEST_P(Halo, TierAndIntensityFollowTheEffort)
{
    EXPECT_EQ(ReasoningHalo::isMaximumTier(GetParam().choice), GetParam().tier);
    EXPECT_NEAR(ReasoningHalo::intensity(GetParam().choice), GetParam().intensity, 1e-9);
}

const ClaudeModelOption threeEfforts = model(u"claude-x"_s, { Low, Medium, High });

INSTANTIATE_TEST_SUITE_P(ReasoningHalo, Halo,
    testing::Values(HaloCase{ "Low", { threeEfforts, Low }, false, 1.0 },
        HaloCase{ "Medium", { threeEfforts, Medium }, false, 2.1 },
        HaloCase{ "High", { threeEfforts, High }, true, 3.2 },
        HaloCase{ "UnsupportedEffort", { threeEfforts, Max }, false, 1.0 },
        HaloCase{ "Gauntlet", { threeEfforts, Low, false, true }, true, 2.6 },
        HaloCase{ "NoEfforts", { model(u"kimi-k2-7"_s, {}), Medium }, std::nullopt, 1.0 },
        HaloCase{ "NoEffortsInGauntlet", { model(u"kimi-k2-7"_s, {}), Medium, false, true }, true, 2.6 },
        HaloCase{ "KimiThreeOff", { model(u"kimi-k3"_s, { Max }), Max, false }, false, 1.0 },
        HaloCase{ "KimiThreeOn", { model(u"kimi-k3"_s, { Max }), Low, true }, true, 3.2 },
        HaloCase{ "ModalWithoutEfforts", { model(u"kimi-modal-k3"_s, {}), Low, true }, true, 3.2 },
        HaloCase{ "SingleEffortSelected", { model(u"one"_s, { High }), High }, true, 3.2 },
        HaloCase{ "SingleEffortOther", { model(u"one"_s, { High }), Low }, false, 1.0 }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
