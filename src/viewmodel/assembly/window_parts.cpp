#include "viewmodel/assembly/window_parts.h"

#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/git/git_view_model.h"
#include "viewmodel/threads/sidebar_view_model.h"
#include "viewmodel/window/app_view_model.h"

WindowParts::WindowParts(AppViewModel &viewModel, SkillsLibraryPlatform &skillsPlatform,
    std::optional<QDateTime> stageHandoff, QObject *parent)
    : QObject(parent)
    , m_skillsPlatform(skillsPlatform)
    , m_shell(viewModel.clock(), std::move(stageHandoff), this)
    , m_chats(viewModel)
    , m_accounts(viewModel)
    , m_timeline(viewModel)
{
    m_shell.setObjectName(QStringLiteral("mainShellState"));
    m_diffPanel.setController(viewModel.git()->panel());

    // What the view model knows: the selection, the composing context and the folders.
    ConversationViewModel *conversation = viewModel.conversation();
    SidebarViewModel *sidebar = viewModel.sidebar();
    const auto followViewModel = [this, conversation, sidebar] {
        m_shell.setSelectedThreadID(conversation->selectedThreadID());
        m_shell.setActiveComposingContextID(conversation->activeComposingContextID());
        m_shell.setActiveFolderProjectPath(sidebar->activeFolderProjectPath());
    };
    m_shell.setProjectFolders(sidebar->folders());
    followViewModel();
    connect(conversation, &ConversationViewModel::selectedThreadIDChanged, this, followViewModel);
    connect(conversation, &ConversationViewModel::activeComposingContextIDChanged, this, followViewModel);
    connect(sidebar, &SidebarViewModel::activeFolderProjectPathChanged, this, followViewModel);

    // The chats follow the shell's layout and ask the shell for what they request.
    const auto followSection = [this] {
        m_chats.setSectionsWithViews(m_shell.sectionsWithViews());
        m_chats.setSelectedSection(int(m_shell.selectedSection()));
    };
    const auto followSidebar = [this] {
        m_chats.setSidebarDocked(m_shell.isChatSidebarDocked());
        m_chats.setDockedPanelWidth(m_shell.dockedSidebarWidth());
    };
    followSection();
    followSidebar();
    connect(&m_shell, &MainShellState::selectedSectionChanged, this, followSection);
    connect(&m_shell, &MainShellState::sidebarChanged, this, followSidebar);
    connect(&m_chats, &ShellChatsViewModel::sectionChosen, this,
        [this](int section) { m_shell.selectSection(MainShellState::Section(section)); });
    connect(&m_chats, &ShellChatsViewModel::toggleDockedRequested, &m_shell, &MainShellState::toggleChatSidebarDocking);
    connect(&m_chats, &ShellChatsViewModel::toggleSettingsRequested, &m_shell, &MainShellState::toggleSettings);

    // A section's view reads its model from the moment it is made, and its loader follows the same
    // signal after this: the model comes first, and goes only once the loader let the view go.
    makeShownSectionModel();
    connect(&m_shell, &MainShellState::selectedSectionChanged, this, [this] {
        makeShownSectionModel();
        QMetaObject::invokeMethod(this, &WindowParts::dropHiddenSectionModels, Qt::QueuedConnection);
    });
}

WindowParts::~WindowParts() = default;

void WindowParts::presentGitSheets()
{
    for (QObject *previous : { static_cast<QObject *>(m_gitHubSheet), static_cast<QObject *>(m_versionHistorySheet) })
        if (previous)
            previous->deleteLater();
    m_gitHubSheet = new GitHubSheetModel(this);
    m_gitHubSheet->setController(m_diffPanel.controller());
    m_versionHistorySheet = new VersionHistorySheetModel(this);
    m_versionHistorySheet->setController(m_diffPanel.controller());
    Q_EMIT gitSheetsChanged();
}

void WindowParts::makeShownSectionModel()
{
    const MainShellState::Section section = m_shell.selectedSection();
    if (section == MainShellState::Section::Settings && !m_settings) {
        m_settings = std::make_unique<SettingsScreenModel>();
        Q_EMIT sectionModelsChanged();
    } else if (section == MainShellState::Section::Skills && !m_skills) {
        m_skills = std::make_unique<SkillsLibraryViewModel>(m_skillsPlatform);
        Q_EMIT sectionModelsChanged();
    }
}

void WindowParts::dropHiddenSectionModels()
{
    const MainShellState::Section section = m_shell.selectedSection();
    const bool dropsSettings = section != MainShellState::Section::Settings && m_settings;
    const bool dropsSkills = section != MainShellState::Section::Skills && m_skills;
    if (!dropsSettings && !dropsSkills)
        return;
    if (dropsSettings)
        m_settings.reset();
    if (dropsSkills)
        m_skills.reset();
    Q_EMIT sectionModelsChanged();
}
