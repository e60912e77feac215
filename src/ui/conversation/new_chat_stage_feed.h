#pragma once

#include "ui/newchat/new_chat_project_selector_model.h"
#include "viewmodel/window/new_chat_stage_inputs.h"

#include <QObject>

class Clock;
class ComposerViewModel;
class ModelsViewModel;
class SidebarViewModel;

// Feeds the new-chat stage's project selector from the window's view model (the project folders,
// the folder the new chat runs in, the reasoning halo of the selected model) and carries out what
// the user chose there: a listed folder becomes the new chat's project; a folder from the chooser
// is added to the project list first. Its conversation pane makes it with the selector
// (ConversationPaneParts). GUI thread only; the window's view model and the selector outlive it.
class NewChatStageFeed : public QObject
{
    Q_OBJECT

public:
    // What the feed reads: the window's state, and the faces whose signals say it changed.
    struct Sources {
        NewChatStageInputs window;
        Clock &clock;
        const ComposerViewModel &composer;
        const SidebarViewModel &sidebar;
        const ModelsViewModel &models;
    };

    NewChatStageFeed(const Sources &sources, NewChatProjectSelectorModel &selector, QObject *parent = nullptr);

    // What the selector shows now, from the view model's state.
    static NewChatProjectSelectorInput selectorInput(const NewChatStageInputs &window);

    // The user chose a folder in the chooser: it joins the project list and the new chat runs in it.
    void addChosenFolder(const QString &folderPath);

private:
    void refresh();
    void selectProject(const ClaudeThreadFolder &folder);

    const Sources m_sources;
    NewChatProjectSelectorModel &m_selector;
};
