#include "agents/claude/detail/claude_failure_text.h"

#include <QLatin1StringView>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

bool containsAny(const QString &text, std::initializer_list<QLatin1StringView> phrases)
{
    for (const QLatin1StringView phrase : phrases) {
        if (text.contains(phrase))
            return true;
    }
    return false;
}

constexpr std::initializer_list<QLatin1StringView> rejectedOptionPhrases
    = { "unknown option"_L1, "unrecognized option"_L1, "unexpected argument"_L1 };

} // namespace

namespace ClaudeCLIService {

std::optional<QString> isAuthenticationFailureText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString lower = trimmed.toLower();
    const bool namesAuth = containsAny(lower, { "claude"_L1, "oauth"_L1, "auth"_L1 });
    const bool failed = containsAny(lower,
                            { "not logged in"_L1, "logged out"_L1, "not authenticated"_L1, "please run /login"_L1,
                                "run claude auth login"_L1, "run `claude auth login`"_L1,
                                "could not resolve authentication method"_L1, "unknown authentication method"_L1,
                                "failed to authenticate. api error"_L1, "session expired"_L1, "access token expired"_L1,
                                "oauth token expired"_L1, "authentication token expired"_L1, "expiredtoken"_L1 })
        || (lower.contains("token"_L1) && lower.contains("expired"_L1) && namesAuth)
        || lower.contains("unauthorized"_L1) || (lower.contains("forbidden"_L1) && namesAuth);
    if (!failed)
        return std::nullopt;
    return trimmed;
}

bool isPartialMessagesFlagRejected(const QString &text)
{
    const QString lower = text.toLower();
    return lower.contains("include-partial-messages"_L1)
        && (containsAny(lower, rejectedOptionPhrases) || lower.contains("requires"_L1));
}

bool isStreamJSONOutputRejected(const QString &text)
{
    const QString lower = text.toLower();
    return containsAny(lower, { "stream-json"_L1, "--output-format"_L1 })
        && (containsAny(lower, rejectedOptionPhrases)
            || containsAny(lower, { "invalid value"_L1, "unsupported"_L1, "requires"_L1 }));
}

bool isInvalidThinkingSignatureError(const QString &text)
{
    // The CLI passes the API's message on as it is: "Invalid `signature` in `thinking` block".
    const QString lower = text.toLower().remove(u'`');
    return lower.contains("invalid signature in thinking block"_L1)
        || (lower.contains("signature"_L1) && lower.contains("thinking block"_L1));
}

bool isPermissionBridgeRejected(
    const QString &combinedText, const QString &attemptText, const std::optional<QString> &sessionID)
{
    if (!attemptText.trimmed().isEmpty() || (sessionID && !sessionID->trimmed().isEmpty()))
        return false;
    const QString lower = combinedText.toLower();
    if (containsAny(lower,
            { "permission-prompt-tool"_L1, "mcp-config"_L1, "approval_prompt"_L1, "corvane_permissions"_L1,
                "tarnwick_permissions"_L1 }))
        return true;
    if (lower.contains("mcp"_L1))
        return containsAny(lower, { "server"_L1, "tool"_L1, "spawn"_L1, "connect"_L1, "launch"_L1 });
    return containsAny(lower, rejectedOptionPhrases);
}

bool isUnsupportedModelText(const QString &text)
{
    return containsAny(text.toLower(),
        { "may not exist"_L1, "may not have access"_L1, "issue with the selected model"_L1, "unknown model"_L1,
            "invalid model"_L1 });
}

bool isUnknownSubcommandOutput(const QString &text)
{
    return containsAny(text.toLower(),
        { "unknown command"_L1, "unknown subcommand"_L1, "invalid choice"_L1, "unexpected argument"_L1,
            "unrecognized option"_L1 });
}

} // namespace ClaudeCLIService
