#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

// The model provider that `$CODEX_HOME/config.toml` makes active, as far as the sign-in check needs
// it: a provider other than OpenAI's with its key in the environment runs `codex exec` and the app
// server without any `codex login`, so it counts as signed in although `codex login status` says
// "Not logged in".
//
// The reader knows the part of TOML such a file uses: comments, `[table]` and `[a."b"]` headers,
// `key = value` lines with basic or literal strings and booleans, dotted keys and one-line inline
// tables. Anything else is passed over; a file it cannot read names no provider.
namespace CodexProviderConfig {

struct ActiveProvider {
    QString id; // the value of the top-level model_provider
    std::optional<QString> name; // its table's name
    std::optional<QString> envKey; // the variable that holds its key
    bool requiresOpenAIAuth = false;
    bool isDefined = false; // config.toml has a table for it
    bool operator==(const ActiveProvider &) const = default;
};

// The provider the file names with model_provider; none when it names none.
std::optional<ActiveProvider> activeProvider(const QString &configText);

// Whether codex runs with the provider without a login: not OpenAI's own, no OpenAI sign-in asked
// for, and either defined with its key variable set (not blank) in the environment the CLI gets, or
// one of the built-in local providers that take no key.
bool runsWithoutLogin(const ActiveProvider &provider, const QProcessEnvironment &environment);

// The connection line for such a provider: "Connected with the Mock provider".
QString connectionDescription(const ActiveProvider &provider);

} // namespace CodexProviderConfig
