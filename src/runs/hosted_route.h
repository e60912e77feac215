#pragma once

#include "model/claude_model_option.h"

#include <QHash>
#include <QString>

#include <optional>

// The child environment of the hosted `kimi` route, which runs the Claude Code CLI against an
// Anthropic-compatible endpoint, and the credentials of the hosted Modal route. Both read the
// keychain synchronously on the caller's thread.
//
// The values read here are secrets: they go into a child's environment and nowhere else.
namespace HostedRoute {

// The default host of the hosted route's base address (Preferences::kimiBaseHost names another).
inline constexpr QLatin1StringView defaultBaseHost{ "api.moonshot.ai" };

// The variable whose presence tells the send operation that no API key is stored.
inline constexpr QLatin1StringView apiKeyMissingVariable{ "KIMI_API_KEY_MISSING" };

// https://<host>/anthropic, the host from the setting (the default when it is blank or not a
// plain host name).
QString hostedBaseAddress();

// The variables that point a `claude` child at the hosted route: empty unless the option's id
// belongs to `kimi`; five entries with KIMI_API_KEY_MISSING when no key is stored; otherwise the
// base address, the key as ANTHROPIC_AUTH_TOKEN and the option's model in every model slot. An empty
// value is a real entry: the child must see that variable set to the empty text.
QHash<QString, QString> kimiChildEnvironment(const ClaudeModelOption &option, bool reasoningEnabled);

// The Kimi Modal route's settings for the Codex runner. Holds secrets: never log or store it.
struct KimiModalProviderConfiguration {
    QString tokenID;
    QString tokenSecret;
    bool reasoningEnabled = false;

    bool operator==(const KimiModalProviderConfiguration &) const = default;
};

// Both Modal tokens from the keychain; nothing unless both are stored.
std::optional<KimiModalProviderConfiguration> loadKimiModalProviderConfiguration(bool reasoningEnabled);

} // namespace HostedRoute
