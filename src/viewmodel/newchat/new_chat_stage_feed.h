#pragma once

#include "viewmodel/newchat/new_chat_project_selector_input.h"
#include "viewmodel/window/new_chat_stage_inputs.h"

#include <QObject>

class ComposerViewModel;
class ModelsViewModel;
class SidebarViewModel;

// Feeds the new-chat stage's project selector from the window's view model (the project folders,
// the folder the new chat runs in, the reasoning halo of the selected model) and carries out what
// the user chose there: a listed folder becomes the new chat's project; a folder from the chooser
// is added to the project list first. Its conversation pane makes it, hands the selector its input
// and its choices to it (ConversationPaneParts). GUI thread only; the window's view model outlives it.
class NewChatStageFeed : public QObject
{
    Q_OBJECT

public:
    // What the feed reads: the window's state, and the faces whose signals say it changed.
    struct Sources {
        NewChatStageInputs window;
        const ComposerViewModel &composer;
        const SidebarViewModel &sidebar;
        const ModelsViewModel &models;
    };

    explicit NewChatStageFeed(const Sources &sources, QObject *parent = nullptr);

    // What the selector shows now, from the view model's state.
    const NewChatProjectSelectorInput &input() const { return m_input; }

    // The user chose a listed folder: the new chat runs in it.
    void selectProject(const ClaudeThreadFolder &folder);
    // The user chose a folder in the chooser: it joins the project list and the new chat runs in it.
    void addChosenFolder(const QString &folderPath);

Q_SIGNALS:
    void inputChanged();

private:
    void refresh();

    const Sources m_sources;
    NewChatProjectSelectorInput m_input;
};
