#pragma once

#include "ui/newchat/project_folder_chooser.h"

#include <QPointer>
#include <QUrl>

// The project folder chooser of the window: Qt Quick Dialogs' folder dialog (the desktop's own
// where the platform theme gives one), made in the QML engine of this object, one at a time.
class FolderDialogProjectChooser : public ProjectFolderChooser
{
    Q_OBJECT
    QML_ELEMENT

public:
    using ProjectFolderChooser::ProjectFolderChooser;

    void chooseFolder(QWindow *window, Completion done) override;

    // Called by the dialog when it closes: the chosen folder, or an empty URL when cancelled.
    Q_INVOKABLE void finish(const QUrl &folder);

private:
    QPointer<QObject> m_dialog;
    Completion m_done;
};
