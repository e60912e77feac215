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

} // namespace KimiCredentialStore

namespace KimiModalCredentialStore {

std::optional<QString> loadValue(const QString &account)
{
    return loadTrimmed(account);
}

} // namespace KimiModalCredentialStore
