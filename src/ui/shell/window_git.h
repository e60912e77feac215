#pragma once

#include "ui/git/git_engine_controller.h"
#include "viewmodel/window/app_view_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The git of one signed-in window: the GitEngineController that the diff panel and the git sheets
// drive, fed from the window's view model on the view model's clock.
//
// It follows the window's project folder (the selected thread's, else the new chat's chosen
// project, else the first listed folder; none when there is none) and refreshes while signed in
// whenever that folder or the conversation on show changes; it tells the controller whether a run
// of the window works; the controller's status texts go to the window's status line, a checkout
// reloads the window's sessions, and signing out resets it.
//
// It is the one owner of the window's repository: the view model's git refreshes load through the
// controller, and the view model reads the controller's repository (its root, changed files and
// bulk action) for the run diffs, copies and undo of the run views; the window's timeline takes the
// controller for its copies (WindowTimeline::gitController). GUI thread only.
class WindowGit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged REQUIRED)
    // Made with the view model; null without one.
    Q_PROPERTY(GitEngineController *controller READ controller NOTIFY viewModelChanged)

public:
    explicit WindowGit(QObject *parent = nullptr);
    ~WindowGit() override;

    AppViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(AppViewModel *viewModel);
    GitEngineController *controller() const { return m_controller.get(); }

    // The folder the window's git follows, by the window's target-folder rule; empty for none.
    static QString projectPath(const AppViewModel &viewModel);

Q_SIGNALS:
    void viewModelChanged();

private:
    void connectViewModel();
    // Lends the controller to the view model's git.
    void connectRunChanges();
    void adoptRepository();
    // Takes up the view model's project folder, refreshing when it or the conversation changed.
    void follow(bool conversationChanged);
    void followAuthState();
    bool isSignedIn() const;

    QPointer<AppViewModel> m_viewModel;
    std::unique_ptr<GitEngineController> m_controller;
};
