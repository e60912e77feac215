import QtQuick
import QtQuick.Dialogs
import Corvane.ViewModel

// Asks for a folder to add to the Threads sidebar (one folder; new folders may be made in the
// dialog) and adds it when the user confirms. The dialog does not block: open() returns at once.
// `folderAdded` tells the caller which folder it was, for a new chat to start in it.
Item {
    id: root

    required property AppViewModel viewModel
    readonly property alias dialog: dialog

    signal folderAdded(url folder)

    function open() {
        dialog.open();
    }

    FolderDialog {
        id: dialog

        title: qsTr("Select a folder to add to the Threads sidebar")
        acceptLabel: qsTr("Add Project")
        parentWindow: root.Window.window
        onAccepted: {
            root.viewModel.sidebar.addProjectFolder(dialog.selectedFolder);
            root.folderAdded(dialog.selectedFolder);
        }
    }
}
