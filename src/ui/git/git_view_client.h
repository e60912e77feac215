#pragma once

#include "ui/git/git_view_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// A view helper that follows one GitViewController, given by the view that makes it.
class GitViewClient : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(GitViewController *controller READ controller WRITE setController NOTIFY controllerChanged)

public:
    using QObject::QObject;

    GitViewController *controller() const { return m_controller; }
    // Leaves the previous controller (every connection to it goes) and attaches to this one.
    void setController(GitViewController *controller);

Q_SIGNALS:
    void controllerChanged();

protected:
    // Connects to the controller, null when there is none, and shows its state.
    virtual void attach(GitViewController *controller) = 0;

private:
    QPointer<GitViewController> m_controller;
};
