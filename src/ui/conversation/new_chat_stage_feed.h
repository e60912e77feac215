#pragma once

#include "ui/newchat/new_chat_project_selector_model.h"
#include "viewmodel/window/app_view_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// Feeds the new-chat stage's project selector from the window's view model (the project folders,
// the folder the new chat runs in, the reasoning halo of the selected model) and carries out what
// the user chose there: a listed folder becomes the new chat's project; a folder from the chooser
// is added to the project list first. GUI thread only.
class NewChatStageFeed : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(NewChatProjectSelectorModel *selector READ selector WRITE setSelector NOTIFY selectorChanged)

public:
    explicit NewChatStageFeed(QObject *parent = nullptr);

    AppViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(AppViewModel *viewModel);
    NewChatProjectSelectorModel *selector() const { return m_selector; }
    void setSelector(NewChatProjectSelectorModel *selector);

    // What the selector shows now, from the view model's state.
    static NewChatProjectSelectorInput selectorInput(const NewChatStageInputs &window);

    // The user chose a folder in the chooser: it joins the project list and the new chat runs in it.
    void addChosenFolder(const QString &folderPath);

Q_SIGNALS:
    void viewModelChanged();
    void selectorChanged();

private:
    void connectSources();
    void refresh();
    void selectProject(const ClaudeThreadFolder &folder);

    QPointer<AppViewModel> m_viewModel;
    QPointer<NewChatProjectSelectorModel> m_selector;
};
