#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

// The model provider that `codex app-server` is pointed at through `-c key=value` overrides on its
// command line, for a run on the hosted route (the loopback Responses bridge).
namespace CodexCLIService {

// The variable that carries the bridge's bearer token into the child; the overrides name it as the
// provider's key variable, so the token itself never appears on the command line.
inline constexpr QLatin1StringView kimiModalBridgeTokenVariable{ "CORVANE_KIMI_MODAL_BRIDGE_TOKEN" };

// A custom model provider for one app-server run. Holds the bridge's bearer token: never log it.
struct AppServerProviderConfiguration {
    QString providerID; // the key of the provider entry in Codex's configuration
    QString name; // its display name
    QString baseURL; // the Responses API base, http://127.0.0.1:<port>/<route token>/v1
    QString authorizationToken; // the bearer token Codex must send
    bool reasoningEnabled = false;

    bool operator==(const AppServerProviderConfiguration &) const = default;
};

// Twelve "-c" overrides (24 arguments) that make the configuration Codex's model provider, with a
// Responses wire API, no retries, the hosted model's context window and the reasoning effort of
// the switch. Values are concatenated as they are, nothing escaped.
QStringList providerOverrideArguments(const AppServerProviderConfiguration &configuration);

} // namespace CodexCLIService
