#pragma once

#include "accounts/provider_account.h"
#include "accounts/provider_account_identity.h"
#include "accounts/provider_account_usage.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Which other account of a provider to move to when the active one has run out.
namespace AccountFallback {

// What the store knows of the accounts, keyed by account id.
struct Knowledge {
    const QHash<QString, ProviderAccountIdentity> &identities;
    const QHash<QString, ProviderAccountUsage> &usage;
    const QSet<QString> &signedOutAccountIDs;
};

// The smallest remaining fraction of the usage; -1 when there is no usage or it has no windows,
// so an account never measured ranks below every measured one that is not used up.
double fallbackScore(const std::optional<ProviderAccountUsage> &usage);

// The best account of `accounts` (one provider's accounts, primary first, then extra accounts in
// the order they were added) other than `currentID`: signed in (an identity, not marked signed
// out) and not used up; the highest score wins and a tie goes to the earlier account. Absent when
// no account qualifies.
std::optional<ProviderAccount> pickFallbackAccount(
    const QList<ProviderAccount> &accounts, const QString &currentID, const Knowledge &knowledge);

} // namespace AccountFallback
