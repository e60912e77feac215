#include "model/ai_provider.h"
#include "model/chat_execution_mode.h"
#include "model/tool_permission_mode.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ProviderCase {
    const char *modelID;
    AIProvider provider;
};

class ProviderForModelID : public testing::TestWithParam<ProviderCase>
{
};

} // namespace

TEST_P(ProviderForModelID, FollowsThePrefix)
{
    EXPECT_EQ(providerForModelID(QString::fromUtf8(GetParam().modelID)), GetParam().provider) << GetParam().modelID;
}

INSTANTIATE_TEST_SUITE_P(Prefixes, ProviderForModelID,
    testing::Values(ProviderCase{ "kimi-modal-k3", AIProvider::KimiModal }, ProviderCase{ "kimi-k3", AIProvider::Kimi },
        ProviderCase{ "kimi-modal", AIProvider::Kimi }, ProviderCase{ "gpt-5.2-codex", AIProvider::Codex },
        ProviderCase{ "codex-mini", AIProvider::Codex }, ProviderCase{ "o1-preview", AIProvider::Codex },
        ProviderCase{ "o3", AIProvider::Codex }, ProviderCase{ "o4-mini", AIProvider::Codex },
        ProviderCase{ "O1-preview", AIProvider::Claude }, ProviderCase{ " gpt-5", AIProvider::Claude },
        ProviderCase{ "moonshotai/Kimi-K3", AIProvider::Claude },
        ProviderCase{ "claude-sonnet-5-5", AIProvider::Claude }, ProviderCase{ "", AIProvider::Claude }));

TEST(AIProvider, RawValuesAndRoutes)
{
    const auto cases = allCases<AIProvider>();
    QStringList raws;
    for (const AIProvider provider : cases)
        raws << rawValue(provider);
    EXPECT_EQ(raws, (QStringList{ u"claude"_s, u"kimi"_s, u"kimi-modal"_s, u"codex"_s }));
    EXPECT_EQ(fromRawValue<AIProvider>(u"kimi-modal"), AIProvider::KimiModal);
    EXPECT_FALSE(fromRawValue<AIProvider>(u"Claude"));
    EXPECT_FALSE(fromRawValue<AIProvider>(u"kimiModal"));

    EXPECT_TRUE(isKimi(AIProvider::Kimi) && isKimi(AIProvider::KimiModal));
    EXPECT_FALSE(isKimi(AIProvider::Claude) || isKimi(AIProvider::Codex));
    EXPECT_TRUE(usesCodexCLI(AIProvider::KimiModal) && usesCodexCLI(AIProvider::Codex));
    EXPECT_FALSE(usesCodexCLI(AIProvider::Claude) || usesCodexCLI(AIProvider::Kimi));
}

TEST(ToolPermissionMode, RawValuesAndApprovalBridge)
{
    EXPECT_EQ(fromRawValue<ToolPermissionMode>(u"fullAccess"), ToolPermissionMode::FullAccess);
    EXPECT_FALSE(fromRawValue<ToolPermissionMode>(u"fullaccess"));
    EXPECT_EQ(rawValue(ToolPermissionMode::Plan), u"plan"_s);
    EXPECT_TRUE(needsApprovalBridge(ToolPermissionMode::Ask));
    EXPECT_TRUE(needsApprovalBridge(ToolPermissionMode::Auto));
    EXPECT_FALSE(needsApprovalBridge(ToolPermissionMode::FullAccess));
    EXPECT_FALSE(needsApprovalBridge(ToolPermissionMode::Plan));
    EXPECT_EQ(fromRawValue<ChatExecutionMode>(u"gauntlet"), ChatExecutionMode::Gauntlet);
    EXPECT_FALSE(fromRawValue<ChatExecutionMode>(u"Gauntlet"));
}
