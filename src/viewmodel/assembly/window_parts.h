#pragma once

#include "viewmodel/accounts/cli_tool_update_view_model.h"
#include "viewmodel/accounts/provider_accounts_view_model.h"
#include "viewmodel/accounts/provider_auth_challenge_view_model.h"
#include "viewmodel/chats/shell_chats_view_model.h"
#include "viewmodel/git/diff_panel_model.h"
#include "viewmodel/git/github_sheet_model.h"
#include "viewmodel/git/version_history_sheet_model.h"
#include "viewmodel/settings/screen/settings_screen_model.h"
#include "viewmodel/skills/skills_library_view_model.h"
#include "viewmodel/timeline/timeline_host_feed.h"
#include "viewmodel/window/main_shell_state.h"
#include "viewmodel/window/window_accounts.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class AppViewModel;
class SkillsLibraryPlatform;

// The parts of one signed-in window that its shell shows beside the view model: the shell's own
// state (its section, docked sidebar, diff panel and terminals), the chats (the notch pill, the
// docked recent-chats panel, the deck and its zoom), the timeline's host and the accounts (the
// accounts section, the switch toast, the sign-in challenge, the CLI update cards). The shell's
// state follows the view model's selection and folders, and the chats follow the shell's layout
// and ask it for what they request; the views only bind to them, and feed the chats what only they
// know (the chat content's frame, the desktop's reduced-motion wish).
// Each part is made over the view model with the parts object and lives exactly as long as it, so
// everything that lives only while the window is signed in starts and ends in one place: the
// window's content gate makes it before the shell is shown and lets it go after the shell has gone
// (ContentGate::parts), beside the window's file drop, a helper of the views that the gate makes
// with it; the shell takes both as required properties. Nothing here needs QML: a test makes it
// over a view model and drives its parts directly.
//
// The window's git is the view model's own (its face is `viewModel.git.panel`), as are its
// clipboard and the switch of account at a usage limit. A library of its own above the chats' and
// the timeline's, named to QML by ui/shell/window_parts_type.h. GUI thread only; the view model
// and the skills library's platform outlive it.
class WindowParts : public QObject
{
    Q_OBJECT
    Q_PROPERTY(MainShellState *shell READ shell CONSTANT)
    Q_PROPERTY(ShellChatsViewModel *chats READ chats CONSTANT)
    Q_PROPERTY(TimelineHostFeed *timeline READ timeline CONSTANT)
    // The diff panel's files and bars over the window's git.
    Q_PROPERTY(DiffPanelModel *diffPanel READ diffPanel CONSTANT)
    // The git sheets' models, each made afresh by presentGitSheets() before a sheet is presented;
    // null until then.
    Q_PROPERTY(GitHubSheetModel *gitHubSheet READ gitHubSheet NOTIFY gitSheetsChanged)
    Q_PROPERTY(VersionHistorySheetModel *versionHistorySheet READ versionHistorySheet NOTIFY gitSheetsChanged)
    // The accounts' faces: null without a process account store (the update cards without a
    // process update service).
    Q_PROPERTY(ProviderAccountsViewModel *accounts READ accounts CONSTANT)
    Q_PROPERTY(ProviderAuthChallengeViewModel *challenge READ challenge CONSTANT)
    Q_PROPERTY(CLIToolUpdateViewModel *updates READ updates CONSTANT)
    // The models of the settings screen and the skills library, each made afresh as its section is
    // shown (before its view) and let go once the section is left (after its view): null meanwhile.
    Q_PROPERTY(SettingsScreenModel *settings READ settings NOTIFY sectionModelsChanged)
    Q_PROPERTY(SkillsLibraryViewModel *skills READ skills NOTIFY sectionModelsChanged)

public:
    // The skills library's models open pages and reach the computer-use runtime through
    // `skillsPlatform` (the desktop's, given by the content gate). The start-up stage's hand-off in
    // force as the shell is made, if any (MainShellState).
    WindowParts(AppViewModel &viewModel, SkillsLibraryPlatform &skillsPlatform,
        std::optional<QDateTime> stageHandoff = std::nullopt, QObject *parent = nullptr);
    ~WindowParts() override;

    MainShellState *shell() { return &m_shell; }
    ShellChatsViewModel *chats() { return &m_chats; }
    TimelineHostFeed *timeline() { return &m_timeline; }
    DiffPanelModel *diffPanel() { return &m_diffPanel; }
    GitHubSheetModel *gitHubSheet() const { return m_gitHubSheet; }
    VersionHistorySheetModel *versionHistorySheet() const { return m_versionHistorySheet; }
    // New models for the git sheets, so that every presentation starts afresh; the previous ones
    // are deleted later (what they started goes on), after the sheets that showed them.
    Q_INVOKABLE void presentGitSheets();
    ProviderAccountsViewModel *accounts() const { return m_accounts.accounts(); }
    ProviderAuthChallengeViewModel *challenge() const { return m_accounts.challenge(); }
    CLIToolUpdateViewModel *updates() const { return m_accounts.updates(); }
    SettingsScreenModel *settings() const { return m_settings.get(); }
    SkillsLibraryViewModel *skills() const { return m_skills.get(); }

Q_SIGNALS:
    void sectionModelsChanged();
    void gitSheetsChanged();

private:
    // Makes the shown section's model; lets go of a hidden section's (once its view has gone).
    void makeShownSectionModel();
    void dropHiddenSectionModels();

    SkillsLibraryPlatform &m_skillsPlatform;
    // Made in this order; they go in the reverse one, the shell's state last.
    MainShellState m_shell;
    ShellChatsViewModel m_chats;
    WindowAccounts m_accounts;
    TimelineHostFeed m_timeline;
    DiffPanelModel m_diffPanel;
    // Children of the parts.
    QPointer<GitHubSheetModel> m_gitHubSheet;
    QPointer<VersionHistorySheetModel> m_versionHistorySheet;
    std::unique_ptr<SettingsScreenModel> m_settings;
    std::unique_ptr<SkillsLibraryViewModel> m_skills;
};
