#pragma once

#include "accounts/provider_reauthentication.h"
#include "model/ai_provider.h"
#include "viewmodel/accounts/cli_tool_update_view_model.h"
#include "viewmodel/accounts/provider_accounts_view_model.h"
#include "viewmodel/accounts/provider_auth_challenge_view_model.h"
#include "viewmodel/window/accounts_inputs.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class AppViewModel;
class ProviderAccountStore;

// The accounts of one signed-in window, a part of its WindowParts: the faces of the accounts
// section and its switch toast over the process's account store, the update cards over the
// process's update service, and the re-authentication of a provider whose login expired, over the
// window's challenge.
//
// While it lives, a change of the active account re-checks the sign-in and refreshes the usage, and
// the window's usage figures reach the store. Without a process store (a view test) it makes no
// faces. Made over the view model, for its whole life; GUI thread only.
class WindowAccounts : public QObject, public ProviderReauthentication::Window
{
    Q_OBJECT

public:
    explicit WindowAccounts(AppViewModel &viewModel, QObject *parent = nullptr);
    ~WindowAccounts() override;

    // Null without a process store.
    ProviderAccountsViewModel *accounts() const { return m_accounts.get(); }
    ProviderAuthChallengeViewModel *challenge() const { return m_challenge.get(); }
    // Null without a process update service.
    CLIToolUpdateViewModel *updates() const { return m_updates.get(); }
    ProviderReauthentication *reauthentication() const { return m_reauthentication.get(); }

private:
    void connectStore(AppViewModel &viewModel);
    void challengeChanged();
    void handOverUsage();
    std::optional<ClaudeModelOption> alternativeModel() const;
    void saveModalCredentials(const QString &tokenID, const QString &tokenSecret);
    void connectKimiCode(const QString &key);
    // The answer to a save of the sheet: its error, or the provider signed in again.
    std::function<void(std::optional<QString>)> credentialsSaved(AIProvider provider);

    // ProviderReauthentication::Window: the window's challenge, status and composer.
    std::optional<ProviderAuthChallenge> providerAuthChallenge() const override;
    void setProviderAuthChallenge(const std::optional<ProviderAuthChallenge> &challenge) override;
    void clearProviderNeedsAuth(AIProvider provider) override;
    void setStatusText(const QString &text) override;
    void setAuthStatusNote(const QString &text) override;
    void selectModel(const QString &modelID) override;
    void verifyClaudeAuthentication() override;
    void beginCodexConnectionCheck() override;
    QString composerText() const override;
    void setComposerText(const QString &text) override;

    const AccountsInputs m_inputs;
    QPointer<ProviderAccountStore> m_store;
    std::unique_ptr<CLIToolUpdateViewModel> m_updates;
    std::unique_ptr<ProviderAccountsViewModel> m_accounts;
    std::unique_ptr<ProviderAuthChallengeViewModel> m_challenge;
    // Goes first: its polls speak to the faces above.
    std::unique_ptr<ProviderReauthentication> m_reauthentication;
    // The challenge the faces show; another one (or none) ends the poll of the one before.
    std::optional<QUuid> m_shownChallengeID;
};
