#pragma once

#include <QString>

#include <optional>

// The hosted Kimi routes' secrets, kept as generic passwords of one keychain service. The values are
// secrets: they go into a child's environment or a request header and nowhere else (no log line, no
// error text, no file).

namespace KimiCredentialStore {

// "qel.Corvane.providers": the application's identifier followed by ".providers".
QString serviceName();

inline constexpr QLatin1StringView apiKeyAccount{ "kimi-code-api-key" };

// The Kimi Code API key, trimmed; nothing when the item is missing, unreadable or blank.
std::optional<QString> loadAPIKey();

} // namespace KimiCredentialStore

namespace KimiModalCredentialStore {

inline constexpr QLatin1StringView tokenIDAccount{ "kimi-modal-token-id" };
inline constexpr QLatin1StringView tokenSecretAccount{ "kimi-modal-token-secret" };

// The value of one item of the providers service, trimmed; nothing when it is missing, unreadable
// or blank.
std::optional<QString> loadValue(const QString &account);

} // namespace KimiModalCredentialStore
