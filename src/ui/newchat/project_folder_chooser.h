#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QWindow;

// Asks the user for a project folder. The window uses the folder dialog of Qt Quick Dialogs
// (FolderDialogProjectChooser); tests put one of their own in its place.
class ProjectFolderChooser : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An interface: make a FolderDialogProjectChooser")

public:
    using Completion = std::function<void(const std::optional<QString> &folderPath)>;

    using QObject::QObject;

    // Shows the chooser over `window` and calls `done` once, on the GUI thread, with the chosen
    // folder's absolute path, or with nothing when the user cancelled.
    virtual void chooseFolder(QWindow *window, Completion done) = 0;
};
