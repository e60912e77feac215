#include "platform/kimi_credential_store.h"

#include "model/logging_category.h"
#include "platform/keychain.h"

using namespace Qt::StringLiterals;

namespace {

CORVANE_LOGGING_CATEGORY(lcKimiCredentialStore, "KimiCredentialStore", "CORVANE_PLATFORM_DEBUG")

std::optional<QString> loadTrimmed(const QString &account)
{
    const auto value = Keychain::readPassword(KimiCredentialStore::serviceName(), account);
    if (!value) {
        // A missing item is the ordinary signed-out state; anything else is worth a line, without
        // the value, which was never read.
        if (value.error() != Keychain::KeychainError::NotFound)
            qCWarning(lcKimiCredentialStore) << "cannot read" << account << Keychain::userMessage(value.error());
        return std::nullopt;
    }
    QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

void deleteItem(const QString &account)
{
    if (const auto deleted = Keychain::deletePassword(KimiCredentialStore::serviceName(), account); !deleted)
        qCWarning(lcKimiCredentialStore) << "cannot delete" << account << Keychain::userMessage(deleted.error());
}

} // namespace

namespace KimiCredentialStore {

QString serviceName()
{
    return u"qel.Corvane.providers"_s;
}

std::optional<QString> loadAPIKey()
{
    return loadTrimmed(apiKeyAccount);
}

QString userMessage(const KimiCredentialError &error)
{
    switch (error.kind) {
    case KimiCredentialError::Kind::Keychain:
        return u"The Kimi key could not be saved to the keychain (%1)."_s.arg(
            Keychain::userMessage(error.keychainError));
    case KimiCredentialError::Kind::EmptyKey:
        return u"Enter a Kimi Code API key."_s;
    }
    return {};
}

std::expected<void, KimiCredentialError> saveAPIKey(const QString &key)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        return std::unexpected(KimiCredentialError{ KimiCredentialError::Kind::EmptyKey });
    deleteAPIKey();
    if (const auto written = Keychain::writePassword(serviceName(), apiKeyAccount, trimmed); !written) {
        qCWarning(lcKimiCredentialStore) << "cannot store" << apiKeyAccount << Keychain::userMessage(written.error());
        return std::unexpected(KimiCredentialError{ KimiCredentialError::Kind::Keychain, written.error() });
    }
    return {};
}

void deleteAPIKey()
{
    deleteItem(apiKeyAccount);
}

} // namespace KimiCredentialStore

namespace KimiModalCredentialStore {

std::optional<QString> loadValue(const QString &account)
{
    return loadTrimmed(account);
}

QString userMessage(const KimiModalCredentialError &error)
{
    switch (error.kind) {
    case KimiModalCredentialError::Kind::Keychain:
        return u"The Modal credentials could not be saved to the keychain (%1)."_s.arg(
            Keychain::userMessage(error.keychainError));
    case KimiModalCredentialError::Kind::EmptyTokenID:
        return u"Enter the Modal token ID."_s;
    case KimiModalCredentialError::Kind::EmptyTokenSecret:
        return u"Enter the Modal token secret."_s;
    }
    return {};
}

std::expected<void, KimiModalCredentialError> save(const QString &tokenID, const QString &tokenSecret)
{
    using Kind = KimiModalCredentialError::Kind;
    const QString id = tokenID.trimmed();
    const QString secret = tokenSecret.trimmed();
    if (id.isEmpty())
        return std::unexpected(KimiModalCredentialError{ Kind::EmptyTokenID });
    if (secret.isEmpty())
        return std::unexpected(KimiModalCredentialError{ Kind::EmptyTokenSecret });
    deleteValue(tokenIDAccount);
    deleteValue(tokenSecretAccount);
    for (const auto &[account, value] : { std::pair{ tokenIDAccount, id }, std::pair{ tokenSecretAccount, secret } }) {
        const auto written = Keychain::writePassword(KimiCredentialStore::serviceName(), account, value);
        if (!written) {
            qCWarning(lcKimiCredentialStore) << "cannot store" << account << Keychain::userMessage(written.error());
            deleteValue(tokenIDAccount);
            deleteValue(tokenSecretAccount);
            return std::unexpected(KimiModalCredentialError{ Kind::Keychain, written.error() });
        }
    }
    return {};
}

void deleteValue(const QString &account)
{
    deleteItem(account);
}

} // namespace KimiModalCredentialStore
