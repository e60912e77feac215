#pragma once

#include "accounts/provider_account.h"
#include "accounts/provider_account_identity.h"
#include "accounts/provider_account_usage.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// What an account card and its deck say, worked out from the store's values for one account.
namespace AccountCardText {

// The store's knowledge of one account, as a card reads it.
struct AccountFacts {
    ProviderAccount account;
    std::optional<ProviderAccountIdentity> identity;
    std::optional<ProviderAccountUsage> usage;
    bool signedOut = false; // the provider refused its login at the last refresh
    bool refreshing = false;
    bool isActive = false;

    bool needsSignIn() const { return !identity || signedOut; }
    std::optional<double> minimum() const { return usage ? usage->minimumRemainingFraction() : std::nullopt; }
    bool isAtLimit() const;
};

// The line under the name: "CLI login" / "Needs sign-in" while signed out; else plan and
// organisation joined by " · "; else "CLI login" / "Added by Corvane".
QString subtitle(const AccountFacts &facts);
// The rings' centre: the smallest share left as a whole percent (halves away from zero), "…" while
// refreshing, "—" without usage.
QString centreText(const AccountFacts &facts);
// "Back 3:05 PM" (a time today) or "Back Wed 9:00 AM"; "Limit reached" without a reset time.
QString resetText(const std::optional<ProviderAccountUsage> &usage, const QDateTime &now, const QLocale &locale,
    const QTimeZone &zone);
// What a screen reader says: the label, "in use", "limit reached", "signed out" and the percent left
// cut toward zero, joined by ", ".
QString spokenSummary(const AccountFacts &facts, const QString &label);
// "Sign in to see this account’s limits.", "Reading limits…" or "Limits unavailable." for a card
// without windows.
QString emptyWindowsText(const AccountFacts &facts);

// The deck's line: "Not signed in" while no account is signed in, else "1 account" or "<n> accounts
// · <m> ready" (every account of the deck, and those signed in and not at their limit).
QString deckSummary(const QList<AccountFacts> &accounts);

} // namespace AccountCardText
