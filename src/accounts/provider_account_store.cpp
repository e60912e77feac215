#include "accounts/provider_account_store.h"

#include "accounts/account_fallback.h"
#include "accounts/account_folders.h"
#include "accounts/detail/account_logging.h"
#include "agents/cli/provider_account_environment.h"
#include "platform/background_job.h"
#include "platform/preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>

using namespace Qt::StringLiterals;

namespace {

// Folder work of every store runs one piece at a time, so the preparation of an account's folder
// and its removal never overlap.
QMutex &folderLock()
{
    static QMutex lock;
    return lock;
}

QByteArray storedData(const DataPreference &preference)
{
    return Preferences::instance().value(preference).value_or(QByteArray());
}

struct StoredAccounts {
    QList<ProviderAccount> accounts;
    bool readInPart = false;
};

// Entry by entry: an entry that does not decode (or repeats an id) is left out, the rest stays.
StoredAccounts readExtraAccounts()
{
    const QByteArray data = storedData(Preferences::extraAccounts);
    if (data.isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isArray())
        return { {}, true };
    StoredAccounts stored;
    QSet<QString> ids;
    for (const QJsonValue element : document.array()) {
        const auto account = element.isObject() ? ProviderAccount::fromJson(element.toObject())
                                                : Decoded<ProviderAccount>(std::unexpected(DecodeError{}));
        if (!account || ids.contains(account->id)) {
            stored.readInPart = true;
            continue;
        }
        ids.insert(account->id);
        stored.accounts.append(*account);
    }
    if (stored.readInPart)
        qCWarning(lcProviderAccounts) << "some stored accounts could not be read and were left out";
    return stored;
}

QHash<AccountProvider, QString> readActiveAccounts()
{
    QHash<AccountProvider, QString> active;
    const QJsonDocument document = QJsonDocument::fromJson(storedData(Preferences::activeAccounts));
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto provider = fromRawValue<AccountProvider>(it.key());
        if (provider && it.value().isString())
            active.insert(*provider, it.value().toString());
    }
    return active;
}

void setEnvironmentFolder(AccountProvider provider, const std::optional<QString> &folder)
{
    switch (provider) {
    case AccountProvider::Claude:
        ProviderAccountEnvironment::shared().setClaudeConfigDirectory(folder);
        return;
    case AccountProvider::Codex:
        ProviderAccountEnvironment::shared().setCodexHome(folder);
        return;
    }
}

} // namespace

ProviderAccountStore::ProviderAccountStore(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    StoredAccounts stored = readExtraAccounts();
    m_extraAccounts = std::move(stored.accounts);
    m_extraAccountsReadInPart = stored.readInPart;
    m_activeAccountIDs = readActiveAccounts();
    m_autoSwitchEnabled = Preferences::instance().value(Preferences::accountAutoSwitch);

    for (const AccountProvider provider : allCases<AccountProvider>())
        setEnvironmentFolder(provider, AccountFolders::accountConfigDirectory(activeAccount(provider)));

    // The history links are repaired with the rest of the folder off the GUI thread: a history
    // folder to fold back may be large.
    startFolderPreparation(m_extraAccounts);
    loadAccountIdentities();
}

ProviderAccountStore::~ProviderAccountStore()
{
    m_signInTimer.cancel();
}

void ProviderAccountStore::setAutoSwitchEnabled(bool enabled)
{
    if (m_autoSwitchEnabled == enabled)
        return;
    m_autoSwitchEnabled = enabled;
    Preferences::instance().set(Preferences::accountAutoSwitch, enabled);
    Q_EMIT autoSwitchEnabledChanged();
}

QList<ProviderAccount> ProviderAccountStore::accounts(AccountProvider provider) const
{
    QList<ProviderAccount> list{ ProviderAccount::primary(provider) };
    for (const ProviderAccount &account : m_extraAccounts) {
        if (account.provider == provider)
            list.append(account);
    }
    return list;
}

ProviderAccount ProviderAccountStore::activeAccount(AccountProvider provider) const
{
    const QList<ProviderAccount> list = accounts(provider);
    const auto active = m_activeAccountIDs.find(provider);
    if (active != m_activeAccountIDs.end()) {
        for (const ProviderAccount &account : list) {
            if (account.id == *active)
                return account;
        }
    }
    return list.first();
}

QString ProviderAccountStore::accountDisplayLabel(const ProviderAccount &account) const
{
    if (account.nickname && !account.nickname->isEmpty())
        return *account.nickname;
    if (const auto identity = m_identities.find(account.id); identity != m_identities.end()) {
        if (identity->email)
            return *identity->email;
        if (identity->displayName)
            return *identity->displayName;
    }
    if (account.isPrimary())
        return accountProviderDisplayName(account.provider) + u" login"_s;
    return u"New account"_s;
}

ProviderAccount ProviderAccountStore::addProviderAccount(AccountProvider provider)
{
    const ProviderAccount account = ProviderAccount::extra(provider, m_services.clock.now());
    m_extraAccounts.append(account);
    persistExtraAccounts();
    Q_EMIT extraAccountsChanged();
    beginSignIn(account);
    return account;
}

void ProviderAccountStore::removeProviderAccount(const ProviderAccount &given)
{
    const ProviderAccount account = given; // `given` may be an entry of the list that changes below
    if (account.isPrimary())
        return;
    if (activeAccount(account.provider).id == account.id)
        activateAccount(ProviderAccount::primary(account.provider), AccountSwitchEvent::Reason::Manual);
    // A sign-in still waiting for this account would otherwise bring its identity back.
    if (m_pendingSignInAccountID == account.id) {
        ++m_signInGeneration;
        m_signInTimer.cancel();
        setPendingSignIn(std::nullopt);
    }
    const qsizetype removed
        = m_extraAccounts.removeIf([&account](const ProviderAccount &entry) { return entry.id == account.id; });
    setIdentity(account.id, std::nullopt);
    if (m_usage.remove(account.id))
        Q_EMIT usageChanged();
    setSignedOut(account.id, false);
    persistExtraAccounts();
    if (removed > 0)
        Q_EMIT extraAccountsChanged();
    startFileRemoval(account);
}

void ProviderAccountStore::renameProviderAccount(const ProviderAccount &account, const QString &nickname)
{
    const auto entry = std::ranges::find(m_extraAccounts, account.id, &ProviderAccount::id);
    if (entry == m_extraAccounts.end())
        return;
    const QString trimmed = nickname.trimmed();
    entry->nickname = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    persistExtraAccounts();
    Q_EMIT extraAccountsChanged();
}

void ProviderAccountStore::activateAccount(const ProviderAccount &account, AccountSwitchEvent::Reason reason)
{
    const ProviderAccount current = activeAccount(account.provider);
    // An account the store does not hold (one removed meanwhile) would point the CLIs at a folder
    // that is going away.
    if (current.id == account.id || !isKnownAccount(account))
        return;
    m_activeAccountIDs.insert(account.provider, account.id);
    persistActiveAccounts();
    Q_EMIT activeAccountIDsChanged();
    setEnvironmentFolder(account.provider, AccountFolders::accountConfigDirectory(account));
    m_switchEvent = AccountSwitchEvent{ .id = QUuid::createUuid(),
        .provider = account.provider,
        .fromLabel = accountDisplayLabel(current),
        .toLabel = accountDisplayLabel(account),
        .reason = reason };
    Q_EMIT switchEventChanged();
    qCInfo(lcProviderAccounts).noquote() << rawValue(account.provider) << "account" << account.id << "is active now";
    Q_EMIT activeAccountChanged(account.provider);
}

void ProviderAccountStore::clearAccountSwitchEvent(const QUuid &eventID)
{
    if (!m_switchEvent || m_switchEvent->id != eventID)
        return;
    m_switchEvent.reset();
    Q_EMIT switchEventChanged();
}

std::optional<ProviderAccount> ProviderAccountStore::pickFallbackAccount(const ProviderAccount &current) const
{
    return AccountFallback::pickFallbackAccount(
        accounts(current.provider), current.id, { m_identities, m_usage, m_signedOutAccountIDs });
}

void ProviderAccountStore::autoSwitchIfNeeded(AccountProvider provider)
{
    if (!m_autoSwitchEnabled)
        return;
    const ProviderAccount current = activeAccount(provider);
    const auto usage = m_usage.find(current.id);
    if (usage == m_usage.end() || !usage->isExhausted())
        return;
    const std::optional<ProviderAccount> fallback = pickFallbackAccount(current);
    // Only to an account whose usage has been measured: one never refreshed may be used up too.
    if (!fallback || !m_usage.contains(fallback->id))
        return;
    activateAccount(*fallback, AccountSwitchEvent::Reason::LimitReached);
}

std::optional<ProviderAccount> ProviderAccountStore::switchOnLimitReached(AIProvider provider)
{
    const std::optional<AccountProvider> accountProvider = accountProviderFor(provider);
    if (!accountProvider)
        return std::nullopt;
    const ProviderAccount current = activeAccount(*accountProvider);
    const auto previous = m_usage.find(current.id);
    if (previous == m_usage.end() || !previous->isExhausted()) {
        setUsage(current.id,
            ProviderAccountUsage::limitReached(
                previous == m_usage.end() ? std::nullopt : std::optional(*previous), m_services.clock.now()));
    }
    if (!m_autoSwitchEnabled)
        return std::nullopt;
    const std::optional<ProviderAccount> fallback = pickFallbackAccount(current);
    if (fallback)
        activateAccount(*fallback, AccountSwitchEvent::Reason::LimitReached);
    return fallback;
}

void ProviderAccountStore::persistExtraAccounts()
{
    if (m_extraAccountsReadInPart) {
        Preferences::instance().keepAside(Preferences::extraAccounts);
        m_extraAccountsReadInPart = false;
    }
    QJsonArray array;
    for (const ProviderAccount &account : std::as_const(m_extraAccounts))
        array.append(account.toJson());
    Preferences::instance().set(Preferences::extraAccounts, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void ProviderAccountStore::persistActiveAccounts()
{
    QJsonObject object;
    for (auto it = m_activeAccountIDs.cbegin(); it != m_activeAccountIDs.cend(); ++it)
        object.insert(rawValue(it.key()), it.value());
    Preferences::instance().set(Preferences::activeAccounts, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void ProviderAccountStore::setIdentity(const QString &accountID, const std::optional<ProviderAccountIdentity> &identity)
{
    const auto current = m_identities.find(accountID);
    if (!identity) {
        if (current == m_identities.end())
            return;
        m_identities.erase(current);
    } else {
        if (current != m_identities.end() && *current == *identity)
            return;
        m_identities.insert(accountID, *identity);
    }
    Q_EMIT identitiesChanged();
}

void ProviderAccountStore::setUsage(const QString &accountID, const ProviderAccountUsage &usage)
{
    const auto current = m_usage.find(accountID);
    if (current != m_usage.end() && *current == usage)
        return;
    m_usage.insert(accountID, usage);
    Q_EMIT usageChanged();
}

void ProviderAccountStore::setSignedOut(const QString &accountID, bool signedOut)
{
    if (m_signedOutAccountIDs.contains(accountID) == signedOut)
        return;
    if (signedOut)
        m_signedOutAccountIDs.insert(accountID);
    else
        m_signedOutAccountIDs.remove(accountID);
    Q_EMIT signedOutAccountIDsChanged();
}

void ProviderAccountStore::setPendingSignIn(const std::optional<QString> &accountID)
{
    if (m_pendingSignInAccountID == accountID)
        return;
    m_pendingSignInAccountID = accountID;
    Q_EMIT pendingSignInAccountIDChanged();
}

bool ProviderAccountStore::isKnownAccount(const ProviderAccount &account) const
{
    return account.isPrimary()
        || std::ranges::find(m_extraAccounts, account.id, &ProviderAccount::id) != m_extraAccounts.end();
}

void ProviderAccountStore::startFolderPreparation(const QList<ProviderAccount> &accounts)
{
    if (accounts.isEmpty())
        return;
    BackgroundJob::run(
        this,
        [accounts] {
            QList<std::pair<QString, QString>> problems;
            const QMutexLocker locker(&folderLock());
            for (const ProviderAccount &account : accounts) {
                if (auto prepared = AccountFolders::prepareAccountDirectory(account); !prepared)
                    problems.append({ account.id, userMessage(prepared.error()) });
            }
            return problems;
        },
        [this](const QList<std::pair<QString, QString>> &problems) {
            for (const auto &[accountID, reason] : problems) {
                qCWarning(lcProviderAccounts).noquote()
                    << "the folder of account" << accountID << "is incomplete:" << reason;
                Q_EMIT accountFolderProblem(accountID, reason);
            }
        });
}

void ProviderAccountStore::startFileRemoval(const ProviderAccount &account)
{
    BackgroundJob::run(
        this,
        [account] {
            const QMutexLocker locker(&folderLock());
            return AccountFolders::removeAccountFiles(account);
        },
        [this, accountID = account.id](const FolderResult<> &removed) {
            if (removed) {
                Q_EMIT accountFilesRemoved(accountID);
                return;
            }
            const QString reason = userMessage(removed.error());
            qCWarning(lcProviderAccounts).noquote()
                << "the folder of removed account" << accountID << "was kept:" << reason;
            Q_EMIT accountFolderProblem(accountID, reason);
        });
}
