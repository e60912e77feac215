#pragma once

#include "ui/accounts/cli_tool_update_view_model.h"
#include "ui/accounts/provider_accounts_view_model.h"
#include "ui/accounts/provider_auth_challenge_view_model.h"
#include "ui/shell/shell_accounts_controller.h"
#include "ui/shell/shell_chats_view_model.h"
#include "ui/shell/timeline_host_feed.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppViewModel;

// The parts of one signed-in window that its shell shows beside the view model: the chats (the
// notch pill, the docked recent-chats panel, the deck and its zoom), the timeline's host, and the
// accounts (the accounts section, the switch toast, the sign-in challenge, the CLI update cards).
// Each part is made over the view model with the parts object and lives exactly as long as it, so
// everything that lives only while the window is signed in starts and ends in one place: the
// window's content gate makes it before the shell is shown and lets it go after the shell has gone
// (ContentGate::parts); the shell takes it as one required property. Nothing here needs QML: a test
// makes it over a view model and drives its parts directly.
//
// The window's git is the view model's own (its face is `viewModel.git.panel`), as are its
// clipboard and the switch of account at a usage limit. GUI thread only; the view model outlives it.
class WindowParts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the window's content gate while it shows the shell")
    Q_PROPERTY(ShellChatsViewModel *chats READ chats CONSTANT)
    Q_PROPERTY(TimelineHostFeed *timeline READ timeline CONSTANT)
    // The accounts' faces: null without a process account store (the update cards without a
    // process update service).
    Q_PROPERTY(ProviderAccountsViewModel *accounts READ accounts CONSTANT)
    Q_PROPERTY(ProviderAuthChallengeViewModel *challenge READ challenge CONSTANT)
    Q_PROPERTY(CLIToolUpdateViewModel *updates READ updates CONSTANT)

public:
    explicit WindowParts(AppViewModel &viewModel, QObject *parent = nullptr);
    ~WindowParts() override;

    ShellChatsViewModel *chats() { return &m_chats; }
    TimelineHostFeed *timeline() { return &m_timeline; }
    ProviderAccountsViewModel *accounts() const { return m_accounts.accounts(); }
    ProviderAuthChallengeViewModel *challenge() const { return m_accounts.challenge(); }
    CLIToolUpdateViewModel *updates() const { return m_accounts.updates(); }

private:
    // Made in this order; they go in the reverse one, the timeline first and the chats last.
    ShellChatsViewModel m_chats;
    ShellAccountsController m_accounts;
    TimelineHostFeed m_timeline;
};
