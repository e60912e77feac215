#pragma once

#include "platform/keychain.h"

#include <QString>

#include <expected>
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

// Why the API key was not saved.
struct KimiCredentialError {
    enum class Kind { Keychain, EmptyKey };
    Kind kind = Kind::Keychain;
    Keychain::KeychainError keychainError = Keychain::KeychainError::Failed; // for Kind::Keychain
    bool operator==(const KimiCredentialError &) const = default;
};
// One sentence per case, for the settings and the credentials sheet. Never contains the key.
QString userMessage(const KimiCredentialError &error);

// Stores the key, trimmed, in place of the stored one. A blank key is refused before the keychain
// is touched; when the write fails, the old key stays deleted. Blocks on the keychain.
std::expected<void, KimiCredentialError> saveAPIKey(const QString &key);

// Deletes the key; a missing item and a failure are not reported. Blocks on the keychain.
void deleteAPIKey();

} // namespace KimiCredentialStore

namespace KimiModalCredentialStore {

inline constexpr QLatin1StringView tokenIDAccount{ "kimi-modal-token-id" };
inline constexpr QLatin1StringView tokenSecretAccount{ "kimi-modal-token-secret" };

// The value of one item of the providers service, trimmed; nothing when it is missing, unreadable
// or blank.
std::optional<QString> loadValue(const QString &account);

// Why the Modal credentials were not saved.
struct KimiModalCredentialError {
    enum class Kind { Keychain, EmptyTokenID, EmptyTokenSecret };
    Kind kind = Kind::Keychain;
    Keychain::KeychainError keychainError = Keychain::KeychainError::Failed; // for Kind::Keychain
    bool operator==(const KimiModalCredentialError &) const = default;
};
// One sentence per case, for the credentials sheet. Never contains a value.
QString userMessage(const KimiModalCredentialError &error);

// Stores both values, trimmed, replacing the stored pair. An empty id (checked first) or secret is
// refused before the keychain is touched; a failed write leaves neither item behind. Blocks on the
// keychain.
std::expected<void, KimiModalCredentialError> save(const QString &tokenID, const QString &tokenSecret);

// Deletes one item; a missing item and a failure are not reported. Blocks on the keychain.
void deleteValue(const QString &account);

} // namespace KimiModalCredentialStore
