import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects

// Asks for a chat's new title over the deck: a field filled with the current one, ready to type
// into; "Rename" (Return) hands it on, "Cancel" and Escape change nothing.
Popup {
    id: root

    signal renameChosen(string title)

    // Shows the dialog for a title.
    function ask(initialTitle: string) {
        field.text = initialTitle;
        root.open();
    }
    function accept() {
        root.close();
        root.renameChosen(field.text);
    }

    modal: true
    anchors.centerIn: parent
    padding: 18
    closePolicy: Popup.CloseOnEscape
    onOpened: {
        field.forceActiveFocus();
        field.selectAll();
    }

    // Opaque: the dialog stands over the deck's cards and the chat, whose text must not show through.
    background: GlassSurface {
        radius: 14
        moreOpaque: true
        floating: true
    }

    ColumnLayout {
        spacing: 10
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTr("Rename Chat")

        Text {
            text: qsTr("Rename Chat")
            color: Theme.primaryText
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Text {
            text: qsTr("Choose a new title for this chat.")
            color: Theme.secondaryText
            font.pixelSize: 12
        }
        TextField {
            id: field

            objectName: "renameChatField"
            Layout.preferredWidth: 280
            placeholderText: qsTr("Chat title")
            Accessible.name: qsTr("Chat title")
            onAccepted: root.accept()
        }
        RowLayout {
            Layout.topMargin: 4

            Item {
                Layout.fillWidth: true
            }
            Button {
                text: qsTr("Cancel")
                onClicked: root.close()
            }
            Button {
                objectName: "renameChatButton"
                text: qsTr("Rename")
                highlighted: true
                onClicked: root.accept()
            }
        }
    }
}
