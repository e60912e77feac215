#include "ui/conversation/new_chat_stage_feed.h"

#include "model/reasoning_halo.h"
#include "model/text_normalizers.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/composer/composer_view_model.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/settings/models_view_model.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/sidebar_view_model.h"
#include "viewmodel/threads/threads.h"

#include <algorithm>

NewChatStageFeed::NewChatStageFeed(QObject *parent)
    : QObject(parent)
{ }

void NewChatStageFeed::setViewModel(AppViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    if (m_viewModel)
        m_viewModel->disconnect(this);
    m_viewModel = viewModel;
    connectSources();
    Q_EMIT viewModelChanged();
}

void NewChatStageFeed::setSelector(NewChatProjectSelectorModel *selector)
{
    if (m_selector == selector)
        return;
    if (m_selector)
        m_selector->disconnect(this);
    m_selector = selector;
    if (m_selector) {
        connect(m_selector, &NewChatProjectSelectorModel::projectSelected, this, &NewChatStageFeed::selectProject);
        connect(
            m_selector, &NewChatProjectSelectorModel::projectFolderChosen, this, &NewChatStageFeed::addChosenFolder);
    }
    connectSources();
    Q_EMIT selectorChanged();
}

void NewChatStageFeed::connectSources()
{
    if (!m_viewModel || !m_selector)
        return;
    m_selector->setClock(&m_viewModel->clock());
    // The composer's context covers the folders, the selection, the new chat and the model; the rest
    // is the active folder, the effort and the reasoning switch.
    ComposerViewModel *composer = m_viewModel->composer();
    connect(composer, &ComposerViewModel::contextChanged, this, &NewChatStageFeed::refresh, Qt::UniqueConnection);
    connect(composer, &ComposerViewModel::selectedModelReasoningChanged, this, &NewChatStageFeed::refresh,
        Qt::UniqueConnection);
    connect(m_viewModel->sidebar(), &SidebarViewModel::activeFolderProjectPathChanged, this, &NewChatStageFeed::refresh,
        Qt::UniqueConnection);
    connect(m_viewModel->models(), &ModelsViewModel::selectedEffortChanged, this, &NewChatStageFeed::refresh,
        Qt::UniqueConnection);
    refresh();
}

void NewChatStageFeed::refresh()
{
    if (m_viewModel && m_selector)
        m_selector->setInput(selectorInput(m_viewModel->newChatStageInputs()));
}

NewChatProjectSelectorInput NewChatStageFeed::selectorInput(const NewChatStageInputs &window)
{
    const ConversationState &conversation = window.conversation.state();
    const Settings &settings = window.settings;
    NewChatProjectSelectorInput input;
    input.folders = window.threads.state().folders.get();
    if (const auto &thread = conversation.selectedThread.get())
        input.selectedThreadProjectPath = thread->projectPath;
    input.activeFolderProjectPath = conversation.activeFolderProjectPath.get();
    if (const auto path
        = input.selectedThreadProjectPath ? input.selectedThreadProjectPath : input.activeFolderProjectPath)
        input.newChatProjectTitle = window.threads.folderTitleForProjectPath(*path);
    input.isGauntletMode = window.composer.isGauntletEnabledForCurrentContext();
    const ReasoningChoice choice{ settings.selectedModelOption(), settings.state().selectedEffort.get(),
        settings.isSelectedModelReasoningEnabled(), input.isGauntletMode };
    input.reasoningHaloIsMaximumTier = ReasoningHalo::isMaximumTier(choice);
    input.reasoningHaloIntensity = ReasoningHalo::intensity(choice);
    return input;
}

void NewChatStageFeed::selectProject(const ClaudeThreadFolder &folder)
{
    if (m_viewModel)
        m_viewModel->newChatStageInputs().conversation.selectNewChatProject(folder);
}

void NewChatStageFeed::addChosenFolder(const QString &folderPath)
{
    if (!m_viewModel)
        return;
    const QString path = TextNormalizers::standardizedDirectoryPath(folderPath);
    m_viewModel->newChatStageInputs().threads.addProjectToSidebar(path);
    // A path that is no folder is refused (and said so) by the list; nothing changes then.
    const QList<ClaudeThreadFolder> &folders = m_viewModel->newChatStageInputs().threads.state().folders.get();
    const auto added = std::ranges::find(folders, path, &ClaudeThreadFolder::projectPath);
    if (added != folders.end())
        selectProject(*added);
}
