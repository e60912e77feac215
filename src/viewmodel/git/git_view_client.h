#pragma once

#include "viewmodel/git/git_panel_view_model.h"

#include <QObject>
#include <QPointer>

// A view helper that follows one GitPanelViewModel, given by the view that makes it.
class GitViewClient : public QObject
{
    Q_OBJECT
    Q_PROPERTY(GitPanelViewModel *controller READ controller WRITE setController NOTIFY controllerChanged)

public:
    using QObject::QObject;

    GitPanelViewModel *controller() const { return m_controller; }
    // Leaves the previous controller (every connection to it goes) and attaches to this one.
    void setController(GitPanelViewModel *controller);

Q_SIGNALS:
    void controllerChanged();

protected:
    // Connects to the controller, null when there is none, and shows its state.
    virtual void attach(GitPanelViewModel *controller) = 0;

private:
    QPointer<GitPanelViewModel> m_controller;
};
