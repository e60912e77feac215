import QtQuick
import QtQuick.Dialogs
import Corvane.Ui.Effects
import Corvane.Ui.NewChat

// The folder dialog behind FolderDialogProjectChooser: it reports its answer to the chooser. It opens
// where the last folder was chosen (else in the home folder) with its path field shown.
FolderDialog {
    id: root

    required property FolderDialogProjectChooser chooser

    title: qsTr("Choose a project folder for this chat")
    acceptLabel: qsTr("Add Project")
    currentFolder: FolderDialogStart.folder()
    onAccepted: {
        FolderDialogStart.remember(root.selectedFolder);
        root.chooser.finish(root.selectedFolder);
    }
    onRejected: root.chooser.finish("")

    // The dialog's parts are made as it opens: its path field is shown once they are there.
    property bool showsPathFieldSoon: false
    onVisibleChanged: root.showsPathFieldSoon = root.visible
    property Timer pathFieldTimer: Timer {
        interval: 16
        repeat: true
        running: root.showsPathFieldSoon
        onTriggered: root.showsPathFieldSoon = !FolderDialogStart.showPathField(root.parentWindow)
    }
}
