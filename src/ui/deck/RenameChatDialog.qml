import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects

// Asks for a chat's new title: a field filled with the current one, ready to type into; "Rename"
// (Return) hands it on, "Cancel" and Escape change nothing.
Dialog {
    id: root

    signal renameChosen(string title)

    // Shows the dialog for a title.
    function ask(initialTitle: string) {
        field.text = initialTitle;
        root.open();
    }

    modal: true
    anchors.centerIn: parent
    title: qsTr("Rename Chat")
    closePolicy: Popup.CloseOnEscape
    onOpened: {
        field.forceActiveFocus();
        field.selectAll();
    }
    onAccepted: root.renameChosen(field.text)

    ColumnLayout {
        spacing: 10

        Label {
            text: qsTr("Choose a new title for this chat.")
        }
        TextField {
            id: field

            objectName: "renameChatField"
            Layout.preferredWidth: 280
            Layout.preferredHeight: 24
            placeholderText: qsTr("Chat title")
            Accessible.name: qsTr("Chat title")
            onAccepted: root.accept()
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "renameChatButton"
            text: qsTr("Rename")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        Button {
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
