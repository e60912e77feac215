#include "viewmodel/accounts/provider_accounts_view_model.h"

#include "accounts/provider_account_store.h"
#include "model/uuid_text.h"
#include "viewmodel/accounts/account_card_text.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

ProviderAccountDeckViewModel::ProviderAccountDeckViewModel(
    ProviderAccountStore &store, const Clock &clock, AccountProvider provider, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
    , m_provider(provider)
    , m_cards(this)
{
    for (const auto signal : { &ProviderAccountStore::extraAccountsChanged,
             &ProviderAccountStore::activeAccountIDsChanged, &ProviderAccountStore::identitiesChanged,
             &ProviderAccountStore::usageChanged, &ProviderAccountStore::signedOutAccountIDsChanged,
             &ProviderAccountStore::refreshingAccountIDsChanged, &ProviderAccountStore::pendingSignInAccountIDChanged })
        connect(&m_store, signal, this, &ProviderAccountDeckViewModel::refresh);
    connect(&m_store, &ProviderAccountStore::signInCouldNotOpen, this, [this](const QString &, const QString &reason) {
        if (!std::exchange(m_startedSignIn, false))
            return;
        m_signInProblem = reason;
        Q_EMIT changed();
    });
    refresh();
}

void ProviderAccountDeckViewModel::startingSignIn()
{
    m_startedSignIn = true;
    if (!m_signInProblem.isEmpty()) {
        m_signInProblem.clear();
        Q_EMIT changed();
    }
}

QString ProviderAccountDeckViewModel::providerName() const
{
    return rawValue(m_provider);
}

QString ProviderAccountDeckViewModel::name() const
{
    return m_provider == AccountProvider::Codex ? u"Codex"_s : u"Claude"_s;
}

void ProviderAccountDeckViewModel::refresh()
{
    using namespace AccountCardText;
    const QString activeID = m_store.activeAccount(m_provider).id;
    const QDateTime now = m_clock.now();
    QList<AccountFacts> all;
    QList<AccountCardModel::Row> rows;
    bool signingIn = false;
    for (const ProviderAccount &account : m_store.accounts(m_provider)) {
        const AccountFacts facts{ account,
            m_store.identities().contains(account.id) ? std::optional(m_store.identities().value(account.id))
                                                      : std::nullopt,
            m_store.usage().contains(account.id) ? std::optional(m_store.usage().value(account.id)) : std::nullopt,
            m_store.signedOutAccountIDs().contains(account.id), m_store.refreshingAccountIDs().contains(account.id),
            account.id == activeID };
        all.append(facts);
        signingIn = signingIn || m_store.pendingSignInAccountID() == account.id;

        const QString label = m_store.accountDisplayLabel(account);
        // An account no login signs in is not in use, active or not: its card asks for the login.
        QString capsule = u"Ready"_s;
        if (facts.needsSignIn())
            capsule = u"Sign in"_s;
        else if (facts.isActive)
            capsule = u"In use"_s;
        else if (facts.isAtLimit())
            capsule = resetText(facts.usage, now, QLocale(), QTimeZone::systemTimeZone());
        QVariantList windows;
        if (facts.usage) {
            for (const ProviderUsageWindow &window :
                facts.usage->windows.first(std::min<qsizetype>(2, facts.usage->windows.size())))
                windows.append(QVariant::fromValue(window));
        }
        rows.append({ account.id, label, subtitle(facts), centreText(facts), capsule, spokenSummary(facts, label),
            emptyWindowsText(facts), facts.identity ? facts.identity->email.value_or(QString()) : QString(),
            account.nickname.value_or(QString()), windows, facts.isActive, account.isPrimary(), facts.needsSignIn(),
            facts.isAtLimit() });
    }
    m_cards.setRows(rows);
    const QString summary = deckSummary(all);
    if (summary != m_summary || signingIn != m_isSigningIn) {
        m_summary = summary;
        m_isSigningIn = signingIn;
        Q_EMIT changed();
    }
}

std::optional<ProviderAccount> ProviderAccountDeckViewModel::account(const QString &accountID) const
{
    for (const ProviderAccount &account : m_store.accounts(m_provider)) {
        if (account.id == accountID)
            return account;
    }
    return std::nullopt;
}

void ProviderAccountDeckViewModel::addAccount()
{
    startingSignIn();
    m_store.addProviderAccount(m_provider);
}

void ProviderAccountDeckViewModel::cancelSignIn()
{
    m_store.cancelSignIn();
}

void ProviderAccountDeckViewModel::choose(const QString &accountID)
{
    const std::optional<ProviderAccount> chosen = account(accountID);
    if (!chosen)
        return;
    const auto row = std::ranges::find(m_cards.rows(), accountID, &AccountCardModel::Row::id);
    if (row == m_cards.rows().end() || !row->needsSignIn) {
        m_store.activateAccount(*chosen, AccountSwitchEvent::Reason::Manual);
        return;
    }
    startingSignIn();
    m_store.beginSignIn(*chosen);
}

void ProviderAccountDeckViewModel::signInAgain(const QString &accountID)
{
    const std::optional<ProviderAccount> chosen = account(accountID);
    if (!chosen)
        return;
    startingSignIn();
    m_store.beginSignIn(*chosen);
}

void ProviderAccountDeckViewModel::rename(const QString &accountID, const QString &name)
{
    if (const std::optional<ProviderAccount> chosen = account(accountID))
        m_store.renameProviderAccount(*chosen, name);
}

void ProviderAccountDeckViewModel::remove(const QString &accountID)
{
    if (const std::optional<ProviderAccount> chosen = account(accountID))
        m_store.removeProviderAccount(*chosen);
}

AccountSwitchToastState::AccountSwitchToastState(ProviderAccountStore &store, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
{
    // The event the store holds now is not announced; only later ones are.
    connect(&m_store, &ProviderAccountStore::switchEventChanged, this, &AccountSwitchToastState::storeEventChanged);
}

void AccountSwitchToastState::storeEventChanged()
{
    const std::optional<AccountSwitchEvent> &event = m_store.switchEvent();
    if (!event || event->reason != AccountSwitchEvent::Reason::LimitReached || m_event == event)
        return;
    m_event = event;
    Q_EMIT changed();
    m_clock.singleShot(lifetime, this, [this, id = eventID()] { dismiss(id); });
}

void AccountSwitchToastState::dismiss(const QString &eventID)
{
    if (!m_event || this->eventID() != eventID)
        return;
    const QUuid id = m_event->id;
    m_event.reset();
    Q_EMIT changed();
    m_store.clearAccountSwitchEvent(id);
}

QString AccountSwitchToastState::eventID() const
{
    return m_event ? UuidText::text(m_event->id) : QString();
}

QString AccountSwitchToastState::providerName() const
{
    return m_event ? rawValue(m_event->provider) : QString();
}

QString AccountSwitchToastState::title() const
{
    return m_event ? u"Switched to "_s + m_event->toLabel : QString();
}

QString AccountSwitchToastState::detail() const
{
    if (!m_event)
        return {};
    return m_event->fromLabel + u" ran out of "_s
        + (m_event->provider == AccountProvider::Codex ? u"Codex"_s : u"Claude"_s) + u" usage"_s;
}

ProviderAccountsViewModel::ProviderAccountsViewModel(ProviderAccountStore &store, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_claude(store, clock, AccountProvider::Claude, this)
    , m_codex(store, clock, AccountProvider::Codex, this)
    , m_toast(store, clock, this)
{
    connect(&m_store, &ProviderAccountStore::autoSwitchEnabledChanged, this,
        &ProviderAccountsViewModel::autoSwitchEnabledChanged);
}

bool ProviderAccountsViewModel::autoSwitchEnabled() const
{
    return m_store.autoSwitchEnabled();
}

void ProviderAccountsViewModel::setAutoSwitchEnabled(bool enabled)
{
    m_store.setAutoSwitchEnabled(enabled);
}

void ProviderAccountsViewModel::refreshAll()
{
    m_store.refreshAccounts(m_store.accounts(AccountProvider::Claude) + m_store.accounts(AccountProvider::Codex));
}
