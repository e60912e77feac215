#include "runs/hosted_route.h"

#include "model/ai_provider.h"
#include "platform/kimi_credential_store.h"
#include "platform/preferences.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace HostedRoute {

QString hostedBaseAddress()
{
    // A host name with an optional port; anything else (a path, credentials, a scheme) would change
    // where the key is sent, so it falls back to the default.
    static const QRegularExpression plainHost(u"^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$"_s);
    QString host = Preferences::instance().value(Preferences::kimiBaseHost).trimmed();
    if (!plainHost.match(host).hasMatch())
        host = defaultBaseHost;
    return u"https://"_s + host + u"/anthropic"_s;
}

QHash<QString, QString> kimiChildEnvironment(const ClaudeModelOption &option, bool reasoningEnabled)
{
    if (providerForModelID(option.id) != AIProvider::Kimi)
        return {};

    const QString baseAddress = hostedBaseAddress();
    const std::optional<QString> apiKey = KimiCredentialStore::loadAPIKey();
    if (!apiKey) {
        return {
            { apiKeyMissingVariable, u"1"_s },
            { u"ANTHROPIC_BASE_URL"_s, baseAddress },
            { u"ANTHROPIC_AUTH_TOKEN"_s, QString() },
            { u"ANTHROPIC_API_KEY"_s, QString() },
            { u"CLAUDE_CODE_OAUTH_TOKEN"_s, QString() },
        };
    }

    const QString contextLimit = QString::number(option.contextLimitTokens);
    QHash<QString, QString> environment{
        { u"ANTHROPIC_BASE_URL"_s, baseAddress },
        { u"ANTHROPIC_AUTH_TOKEN"_s, *apiKey },
        { u"ANTHROPIC_API_KEY"_s, QString() },
        { u"CLAUDE_CODE_OAUTH_TOKEN"_s, QString() },
        { u"ANTHROPIC_MODEL"_s, option.cliArgument },
        { u"ANTHROPIC_DEFAULT_FABLE_MODEL"_s, option.cliArgument },
        { u"ANTHROPIC_DEFAULT_OPUS_MODEL"_s, option.cliArgument },
        { u"ANTHROPIC_DEFAULT_SONNET_MODEL"_s, option.cliArgument },
        { u"ANTHROPIC_DEFAULT_HAIKU_MODEL"_s, option.cliArgument },
        { u"CLAUDE_CODE_SUBAGENT_MODEL"_s, option.cliArgument },
        { u"CLAUDE_CODE_AUTO_COMPACT_WINDOW"_s, contextLimit },
        { u"CLAUDE_CODE_MAX_CONTEXT_TOKENS"_s, contextLimit },
        { u"ENABLE_TOOL_SEARCH"_s, u"false"_s },
        { u"DISABLE_LOGIN_COMMAND"_s, u"1"_s },
    };
    if (option.id == "kimi-k3"_L1 && !reasoningEnabled) {
        environment.insert(u"CLAUDE_CODE_DISABLE_THINKING"_s, u"1"_s);
        environment.insert(u"MAX_THINKING_TOKENS"_s, u"0"_s);
    }
    return environment;
}

std::optional<KimiModalProviderConfiguration> loadKimiModalProviderConfiguration(bool reasoningEnabled)
{
    std::optional<QString> tokenID = KimiModalCredentialStore::loadValue(KimiModalCredentialStore::tokenIDAccount);
    std::optional<QString> tokenSecret
        = KimiModalCredentialStore::loadValue(KimiModalCredentialStore::tokenSecretAccount);
    if (!tokenID || !tokenSecret)
        return std::nullopt;
    return KimiModalProviderConfiguration{ std::move(*tokenID), std::move(*tokenSecret), reasoningEnabled };
}

} // namespace HostedRoute
