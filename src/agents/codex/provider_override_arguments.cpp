#include "agents/codex/provider_override_arguments.h"

using namespace Qt::StringLiterals;

namespace CodexCLIService {

QStringList providerOverrideArguments(const AppServerProviderConfiguration &configuration)
{
    const QString provider = u"model_providers."_s + configuration.providerID;
    const QStringList values{
        u"model_provider=\""_s + configuration.providerID + u'"',
        provider + u".name=\""_s + configuration.name + u'"',
        provider + u".base_url=\""_s + configuration.baseURL + u'"',
        provider + u".wire_api=\"responses\""_s,
        provider + u".requires_openai_auth=false"_s,
        provider + u".env_key=\""_s + kimiModalBridgeTokenVariable + u'"',
        provider + u".request_max_retries=0"_s,
        provider + u".stream_max_retries=0"_s,
        u"features.remote_models=false"_s,
        u"model_context_window=262144"_s,
        u"model_auto_compact_token_limit=235929"_s,
        configuration.reasoningEnabled ? u"model_reasoning_effort=\"high\""_s : u"model_reasoning_effort=\"none\""_s,
    };
    QStringList arguments;
    arguments.reserve(values.size() * 2);
    for (const QString &value : values)
        arguments << u"-c"_s << value;
    return arguments;
}

} // namespace CodexCLIService
