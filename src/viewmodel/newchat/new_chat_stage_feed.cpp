#include "viewmodel/newchat/new_chat_stage_feed.h"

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

namespace {

// What the selector shows, from the view model's state.
NewChatProjectSelectorInput selectorInput(const NewChatStageInputs &window)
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

} // namespace

NewChatStageFeed::NewChatStageFeed(const Sources &sources, QObject *parent)
    : QObject(parent)
    , m_sources(sources)
    , m_input(selectorInput(m_sources.window))
{
    // The composer's context covers the folders, the selection, the new chat and the model; the rest
    // is the active folder, the effort and the reasoning switch.
    connect(&m_sources.composer, &ComposerViewModel::contextChanged, this, &NewChatStageFeed::refresh);
    connect(&m_sources.composer, &ComposerViewModel::selectedModelReasoningChanged, this, &NewChatStageFeed::refresh);
    connect(&m_sources.sidebar, &SidebarViewModel::activeFolderProjectPathChanged, this, &NewChatStageFeed::refresh);
    connect(&m_sources.models, &ModelsViewModel::selectedEffortChanged, this, &NewChatStageFeed::refresh);
}

void NewChatStageFeed::refresh()
{
    NewChatProjectSelectorInput input = selectorInput(m_sources.window);
    if (input == m_input)
        return;
    m_input = std::move(input);
    Q_EMIT inputChanged();
}

void NewChatStageFeed::selectProject(const ClaudeThreadFolder &folder)
{
    m_sources.window.conversation.selectNewChatProject(folder);
}

void NewChatStageFeed::addChosenFolder(const QString &folderPath)
{
    const QString path = TextNormalizers::standardizedDirectoryPath(folderPath);
    m_sources.window.threads.addProjectToSidebar(path);
    // A path that is no folder is refused (and said so) by the list; nothing changes then.
    const QList<ClaudeThreadFolder> &folders = m_sources.window.threads.state().folders.get();
    const auto added = std::ranges::find(folders, path, &ClaudeThreadFolder::projectPath);
    if (added != folders.end())
        selectProject(*added);
}
