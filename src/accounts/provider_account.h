#pragma once

#include "accounts/account_provider.h"
#include "model/json_decoder.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One sign-in of an agent CLI. Every provider has a primary account (the CLI's own default
// configuration, never stored); the accounts the user adds are extra accounts with a configuration
// folder of their own.
struct ProviderAccount {
    // "<provider>-primary" for a primary account; the lower-case text form of a random UUID for an
    // extra account.
    QString id;
    AccountProvider provider = AccountProvider::Claude;
    // Trimmed and not empty when present.
    std::optional<QString> nickname;
    // UTC; the distant past (year 1) for a primary account.
    QDateTime addedAt;

    bool operator==(const ProviderAccount &) const = default;

    static ProviderAccount primary(AccountProvider provider);
    // A new extra account with a fresh id, added now.
    static ProviderAccount extra(AccountProvider provider, const QDateTime &now);

    bool isPrimary() const { return id == primaryAccountID(provider); }

    // {"id", "provider", "nickname" (omitted when absent), "addedAt" (seconds since 2001-01-01 UTC)}.
    QJsonObject toJson() const;
    // An extra account's id must be a UUID, since it names the account's folder; anything else
    // (a path, a primary id) does not decode.
    static Decoded<ProviderAccount> fromJson(const QJsonObject &json);
};
