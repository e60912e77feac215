#include "agents/codex/provider_override_arguments.h"
#include "qt_test_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;

TEST(ProviderOverrideArguments, DescribeTheBridgeAsCodexsProvider)
{
    AppServerProviderConfiguration configuration{ u"kimi_modal"_s, u"Kimi K3 Modal"_s,
        u"http://127.0.0.1:4321/route/v1"_s, u"secret-bearer-token"_s, true };
    const QStringList values{
        uR"(model_provider="kimi_modal")"_s,
        uR"(model_providers.kimi_modal.name="Kimi K3 Modal")"_s,
        uR"(model_providers.kimi_modal.base_url="http://127.0.0.1:4321/route/v1")"_s,
        uR"(model_providers.kimi_modal.wire_api="responses")"_s,
        u"model_providers.kimi_modal.requires_openai_auth=false"_s,
        uR"(model_providers.kimi_modal.env_key="CORVANE_KIMI_MODAL_BRIDGE_TOKEN")"_s,
        u"model_providers.kimi_modal.request_max_retries=0"_s,
        u"model_providers.kimi_modal.stream_max_retries=0"_s,
        u"features.remote_models=false"_s,
        u"model_context_window=262144"_s,
        u"model_auto_compact_token_limit=235929"_s,
        uR"(model_reasoning_effort="high")"_s,
    };
    QStringList expected;
    for (const QString &value : values)
        expected << u"-c"_s << value;
    EXPECT_EQ(providerOverrideArguments(configuration), expected);

    configuration.reasoningEnabled = false;
    expected.last() = uR"(model_reasoning_effort="none")"_s;
    const QStringList withoutReasoning = providerOverrideArguments(configuration);
    EXPECT_EQ(withoutReasoning, expected);
    EXPECT_FALSE(withoutReasoning.join(u' ').contains(configuration.authorizationToken))
        << "the token travels in the environment only";
}

TEST(ProviderOverrideArguments, ValuesAreConcatenatedAsTheyAre)
{
    const QStringList arguments
        = providerOverrideArguments({ u"p"_s, u"A \"quoted\" name"_s, u"http://127.0.0.1:1/r/v1"_s, u"t"_s, false });
    EXPECT_EQ(arguments.at(3), uR"(model_providers.p.name="A "quoted" name")"_s);
}
