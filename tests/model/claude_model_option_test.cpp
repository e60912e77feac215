#include "model/claude_model_option.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using enum ClaudeEffort;

const QList<ClaudeEffort> sixEfforts{ Low, Medium, High, Xhigh, Max, Ultracode };

struct ResolveCase {
    const char *modelID;
    const char *label;
    QList<ClaudeEffort> efforts;
};

class ResolvedModelOption : public testing::TestWithParam<ResolveCase>
{
};

const ClaudeModelOption &catalogEntry(const QList<ClaudeModelOption> &catalog, QLatin1StringView id)
{
    const auto found = std::find_if(
        catalog.begin(), catalog.end(), [&](const ClaudeModelOption &option) { return option.id == id; });
    EXPECT_NE(found, catalog.end()) << id.data();
    return found != catalog.end() ? *found : catalog.first();
}

} // namespace

TEST_P(ResolvedModelOption, FollowsTheModelID)
{
    const ClaudeModelOption option = defaultModelOption().resolved(QString::fromUtf8(GetParam().modelID));
    EXPECT_EQ(option.label, QString::fromUtf8(GetParam().label));
    EXPECT_EQ(option.supportedEfforts, GetParam().efforts);
    EXPECT_EQ(option.resolvedModelID, QString::fromUtf8(GetParam().modelID));
    EXPECT_EQ(option.id, u"claude-sonnet-5-5"_s);
    EXPECT_EQ(option.cliArgument, u"claude-sonnet-5-5"_s);
    EXPECT_EQ(option.detail, defaultModelOption().detail);
    EXPECT_TRUE(option.isRecommended);
}

INSTANTIATE_TEST_SUITE_P(ModelIDs, ResolvedModelOption,
    testing::Values(ResolveCase{ "claude-sonnet-4-20250514", "Sonnet 4", { Low, Medium, High } },
        ResolveCase{ "claude-haiku-4-5-20251001", "Haiku 4.5", {} },
        ResolveCase{ "claude-haiku-5-5-20260101", "Haiku 5.5", sixEfforts },
        ResolveCase{ "claude-sonnet-20250514", "Sonnet", { Low, Medium, High } },
        ResolveCase{ "claude-opus-4-1", "Opus 4.1", { Low, Medium, High, Max } },
        ResolveCase{ "claude-opus-4.7", "Opus 4.7", sixEfforts }, // a dotted version is a version too
        ResolveCase{ "claude-sonnet-4-6", "Sonnet 4.6", { Low, Medium, High, Max } },
        ResolveCase{ "claude-fable-5-2", "Fable 5.2", sixEfforts },
        ResolveCase{ "CLAUDE-OPUS-5", "Opus 5", sixEfforts },
        ResolveCase{ "gpt-5", "Sonnet 5.5", { Low, Medium, High } }));

TEST(ClaudeModelOption, ResolvedContextLimitAndMissingID)
{
    const ClaudeModelOption &base = catalogEntry(claudeModelCatalog(), "claude-opus-4-6"_L1);
    EXPECT_EQ(base.resolved(std::nullopt, 0).contextLimitTokens, 1);
    EXPECT_EQ(base.resolved(std::nullopt, -5).contextLimitTokens, 1);
    EXPECT_EQ(base.resolved(std::nullopt, 400000).contextLimitTokens, 400000);

    const ClaudeModelOption unbound = base.resolved(std::nullopt);
    EXPECT_EQ(unbound.contextLimitTokens, 200000);
    EXPECT_EQ(unbound.label, base.label);
    EXPECT_EQ(unbound.supportedEfforts, base.supportedEfforts);
    EXPECT_FALSE(unbound.resolvedModelID);
    EXPECT_EQ(unbound, base);
}

TEST(ClaudeModelOption, ReasoningLevelOnTheModelsScale)
{
    const ClaudeModelOption &sonnet = defaultModelOption();
    EXPECT_DOUBLE_EQ(sonnet.reasoningLevel(Low, false), 0);
    EXPECT_DOUBLE_EQ(sonnet.reasoningLevel(High, false), 0.4);
    EXPECT_DOUBLE_EQ(sonnet.reasoningLevel(Max, false), 0.8);
    EXPECT_DOUBLE_EQ(sonnet.reasoningLevel(Ultracode, false), 1);
    EXPECT_DOUBLE_EQ(sonnet.reasoningLevel(Ultra, true), 0) << "not offered";

    const ClaudeModelOption &haiku = catalogEntry(claudeModelCatalog(), "claude-haiku-4-5"_L1);
    for (const ClaudeEffort effort : allCases<ClaudeEffort>())
        EXPECT_DOUBLE_EQ(haiku.reasoningLevel(effort, true), 0);

    const ClaudeModelOption &kimi = catalogEntry(kimiModelCatalog(), "kimi-k3"_L1);
    EXPECT_DOUBLE_EQ(kimi.reasoningLevel(Low, true), 1);
    EXPECT_DOUBLE_EQ(kimi.reasoningLevel(Max, false), 0);
    const ClaudeModelOption &modal = kimiModalModelCatalog().first();
    EXPECT_DOUBLE_EQ(modal.reasoningLevel(High, false), 0);
    EXPECT_DOUBLE_EQ(modal.reasoningLevel(High, true), 1);

    ClaudeModelOption single = kimiModelCatalog().at(1);
    single.supportedEfforts = { High };
    EXPECT_DOUBLE_EQ(single.reasoningLevel(High, false), 1);
}

TEST(ClaudeModelOption, Catalogues)
{
    const auto &claude = claudeModelCatalog();
    ASSERT_EQ(claude.size(), 13);
    EXPECT_EQ(claude.first().id, u"claude-fable-5-2"_s);
    EXPECT_EQ(claude.last().id, u"claude-haiku-4-5"_s);
    EXPECT_EQ(std::count_if(claude.begin(), claude.end(), [](const auto &o) { return o.isRecommended; }), 1);
    for (const ClaudeModelOption &option : claude) {
        EXPECT_EQ(option.cliArgument, option.id);
        EXPECT_FALSE(option.resolvedModelID);
        EXPECT_FALSE(option.supportedEfforts.contains(Ultra)) << qPrintable(option.id);
    }
    EXPECT_EQ(catalogEntry(claude, "claude-sonnet-4-6"_L1).supportedEfforts, (QList{ Low, Medium, High, Max }));
    EXPECT_EQ(catalogEntry(claude, "claude-opus-4-7"_L1).contextLimitTokens, 200000);

    const auto &kimi = kimiModelCatalog();
    ASSERT_EQ(kimi.size(), 3);
    EXPECT_EQ(kimi[1].cliArgument, u"kimi-k2.7-code"_s);
    EXPECT_EQ(kimi[1].resolvedModelID, kimi[1].cliArgument);
    EXPECT_EQ(kimi[0].detail, u"Most capable Kimi model \u00b7 Thinking"_s);

    const auto &modal = kimiModalModelCatalog();
    ASSERT_EQ(modal.size(), 1);
    EXPECT_EQ(modal[0].resolvedModelID, u"moonshotai/Kimi-K3"_s);
    EXPECT_EQ(modal[0].supportedEfforts, QList{ High });
    EXPECT_EQ(modal[0].contextLimitTokens, 262144);

    EXPECT_EQ(defaultModelOption().id, u"claude-sonnet-5-5"_s);
    EXPECT_EQ(defaultModelOption().label, u"Sonnet 5.5"_s);
}
