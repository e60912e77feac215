#pragma once

#include "accounts/account_provider.h"
#include "accounts/account_switch_event.h"
#include "accounts/provider_account.h"
#include "platform/clock.h"
#include "viewmodel/accounts/account_card_model.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class ProviderAccountStore;

// One provider's deck: its cards, its summary line, whether one of its accounts is signing in (the
// add card's finishing state), and the store operations its cards call, by account id.
class ProviderAccountDeckViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString provider READ providerName CONSTANT) // "claude", "codex"
    Q_PROPERTY(QString name READ name CONSTANT) // "Claude", "Codex"
    Q_PROPERTY(AccountCardModel *cards READ cards CONSTANT)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool isSigningIn READ isSigningIn NOTIFY changed)
    // Why the last sign-in this deck started could not open, in full; empty once another starts.
    Q_PROPERTY(QString signInProblem READ signInProblem NOTIFY changed)

public:
    ProviderAccountDeckViewModel(
        ProviderAccountStore &store, const Clock &clock, AccountProvider provider, QObject *parent);

    QString providerName() const;
    QString name() const;
    AccountCardModel *cards() { return &m_cards; }
    QString summary() const { return m_summary; }
    bool isSigningIn() const { return m_isSigningIn; }
    QString signInProblem() const { return m_signInProblem; }

    // The add card: a new account whose login opens at once; Cancel ends the sign-in under way.
    Q_INVOKABLE void addAccount();
    Q_INVOKABLE void cancelSignIn();
    // A card's click: a card that needs a sign-in signs in, another one becomes the active account.
    Q_INVOKABLE void choose(const QString &accountID);
    Q_INVOKABLE void signInAgain(const QString &accountID);
    Q_INVOKABLE void rename(const QString &accountID, const QString &name);
    Q_INVOKABLE void remove(const QString &accountID);

    // Reads the store again (every change of the store calls it).
    void refresh();

Q_SIGNALS:
    void changed();

private:
    std::optional<ProviderAccount> account(const QString &accountID) const;
    // A sign-in of this deck starts: what an earlier one could not open is told no more.
    void startingSignIn();

    ProviderAccountStore &m_store;
    const Clock &m_clock;
    AccountProvider m_provider;
    AccountCardModel m_cards;
    QString m_summary;
    bool m_isSigningIn = false;
    // This deck started the sign-in under way, so what stops it is told on this deck.
    bool m_startedSignIn = false;
    QString m_signInProblem;
};

// The toast of a switch the store made because a usage limit ran out: shown for 5 s or until it is
// clicked; manual switches, and the switch the store held when the toast was made, are not shown.
class AccountSwitchToastState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    Q_PROPERTY(QString eventId READ eventID NOTIFY changed)
    Q_PROPERTY(QString provider READ providerName NOTIFY changed) // "claude", "codex"
    Q_PROPERTY(QString title READ title NOTIFY changed) // "Switched to <to>"
    Q_PROPERTY(QString detail READ detail NOTIFY changed) // "<from> ran out of Claude usage"

public:
    static constexpr std::chrono::milliseconds lifetime{ 5000 };

    AccountSwitchToastState(ProviderAccountStore &store, Clock &clock, QObject *parent);

    bool isShown() const { return m_event.has_value(); }
    QString eventID() const;
    QString providerName() const;
    QString title() const;
    QString detail() const;

    // Hides the toast of this event and clears it in the store; nothing for another event.
    Q_INVOKABLE void dismiss(const QString &eventID);

Q_SIGNALS:
    void changed();

private:
    void storeEventChanged();

    ProviderAccountStore &m_store;
    Clock &m_clock;
    std::optional<AccountSwitchEvent> m_event;
};

// The accounts section's face over the window's account store: the Claude and Codex decks, the
// automatic switch, the refresh when the section is shown, and the switch toast.
class ProviderAccountsViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ProviderAccountDeckViewModel *claude READ claude CONSTANT)
    Q_PROPERTY(ProviderAccountDeckViewModel *codex READ codex CONSTANT)
    Q_PROPERTY(bool autoSwitchEnabled READ autoSwitchEnabled WRITE setAutoSwitchEnabled NOTIFY autoSwitchEnabledChanged)
    Q_PROPERTY(AccountSwitchToastState *toast READ toast CONSTANT)

public:
    ProviderAccountsViewModel(ProviderAccountStore &store, Clock &clock, QObject *parent = nullptr);

    ProviderAccountDeckViewModel *claude() { return &m_claude; }
    ProviderAccountDeckViewModel *codex() { return &m_codex; }
    AccountSwitchToastState *toast() { return &m_toast; }
    bool autoSwitchEnabled() const;
    void setAutoSwitchEnabled(bool enabled);

    // The section came on screen: every account's identity and usage is fetched (those already
    // being fetched are skipped).
    Q_INVOKABLE void refreshAll();

Q_SIGNALS:
    void autoSwitchEnabledChanged();

private:
    ProviderAccountStore &m_store;
    ProviderAccountDeckViewModel m_claude;
    ProviderAccountDeckViewModel m_codex;
    AccountSwitchToastState m_toast;
};
