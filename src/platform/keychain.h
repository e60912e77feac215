#pragma once

#include <QString>

#include <chrono>
#include <expected>

// Generic passwords in the user's keychain: the Secret Service over D-Bus (gnome-keyring, KWallet),
// reached through qtkeychain. Items are keyed by a service name and an account name.
//
// Every call blocks its caller until the keychain answers or the time limit passes, and may be made
// from any thread. The keychain work itself runs on one process-wide keychain thread, so no event
// loop is spun in the caller and the library's job queue outlives short-lived run threads.
namespace Keychain {

enum class KeychainError {
    NotFound,
    AccessDenied,
    NoBackend,
    TimedOut,
    Failed,
};

// One sentence per case, shown to the user as is. Never contains a stored value.
QString userMessage(KeychainError error);

// How long a call waits; a locked keychain may ask the user to unlock it first.
inline constexpr std::chrono::seconds defaultTimeout{ 60 };

std::expected<QString, KeychainError> readPassword(
    const QString &service, const QString &account, std::chrono::milliseconds timeout = defaultTimeout);

// Replaces any item stored under the same service and account.
std::expected<void, KeychainError> writePassword(const QString &service, const QString &account, const QString &value,
    std::chrono::milliseconds timeout = defaultTimeout);

// Deleting an item that does not exist succeeds.
std::expected<void, KeychainError> deletePassword(
    const QString &service, const QString &account, std::chrono::milliseconds timeout = defaultTimeout);

} // namespace Keychain
