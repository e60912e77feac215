#include "viewmodel/accounts/account_card_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace AccountCardText {

bool AccountFacts::isAtLimit() const
{
    const std::optional<double> least = minimum();
    return least && *least <= ProviderAccountUsage::exhaustedFraction;
}

QString subtitle(const AccountFacts &facts)
{
    const bool primary = facts.account.isPrimary();
    if (facts.needsSignIn())
        return primary ? u"CLI login"_s : u"Needs sign-in"_s;
    QStringList parts;
    std::optional<QString> plan = facts.usage ? facts.usage->plan : std::nullopt;
    if (!plan && facts.identity)
        plan = facts.identity->plan;
    if (plan)
        parts.append(*plan);
    if (facts.identity && facts.identity->organization)
        parts.append(*facts.identity->organization);
    if (!parts.isEmpty())
        return parts.join(u" · "_s);
    return primary ? u"CLI login"_s : u"Added by Corvane"_s;
}

QString centreText(const AccountFacts &facts)
{
    if (const std::optional<double> least = facts.minimum())
        return QString::number(static_cast<qint64>(std::round(*least * 100))) + u'%';
    return facts.refreshing ? u"…"_s : u"—"_s;
}

QString resetText(const std::optional<ProviderAccountUsage> &usage, const QDateTime &now, const QLocale &locale,
    const QTimeZone &zone)
{
    const std::optional<QDateTime> reset = usage ? usage->limitResetDate() : std::nullopt;
    if (!reset)
        return u"Limit reached"_s;
    const QDateTime local = reset->toTimeZone(zone);
    const bool today = local.date() == now.toTimeZone(zone).date();
    return u"Back "_s + locale.toString(local, today ? u"h:mm AP"_s : u"ddd h:mm AP"_s);
}

QString spokenSummary(const AccountFacts &facts, const QString &label)
{
    QStringList parts{ label };
    if (facts.isActive)
        parts.append(u"in use"_s);
    if (facts.isAtLimit())
        parts.append(u"limit reached"_s);
    if (facts.needsSignIn())
        parts.append(u"signed out"_s);
    if (const std::optional<double> least = facts.minimum())
        parts.append(QString::number(static_cast<qint64>(std::trunc(*least * 100))) + u" percent left"_s);
    return parts.join(u", "_s);
}

QString emptyWindowsText(const AccountFacts &facts)
{
    if (facts.needsSignIn())
        return u"Sign in to see this account’s limits."_s;
    return facts.refreshing ? u"Reading limits…"_s : u"Limits unavailable."_s;
}

QString deckSummary(const QList<AccountFacts> &accounts)
{
    qsizetype signedIn = 0;
    qsizetype ready = 0;
    for (const AccountFacts &facts : accounts) {
        if (!facts.identity)
            continue;
        ++signedIn;
        if (!facts.isAtLimit())
            ++ready;
    }
    if (signedIn == 0)
        return u"Not signed in"_s;
    // Every card of the deck is counted, so that the line agrees with the cards beside it.
    if (accounts.size() == 1)
        return u"1 account"_s;
    return QString::number(accounts.size()) + u" accounts · "_s + QString::number(ready) + u" ready"_s;
}

} // namespace AccountCardText
