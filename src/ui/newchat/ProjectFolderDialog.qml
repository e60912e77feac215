import QtQuick
import QtQuick.Dialogs
import Corvane.Ui.NewChat

// The folder dialog behind FolderDialogProjectChooser: it reports its answer to the chooser.
FolderDialog {
    id: root

    required property FolderDialogProjectChooser chooser

    title: qsTr("Choose a project folder for this chat")
    acceptLabel: qsTr("Add Project")
    onAccepted: root.chooser.finish(root.selectedFolder)
    onRejected: root.chooser.finish("")
}
