import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Corvane.Ui.Effects
import Corvane.Ui.Git

// Asks before a revert discards work that cannot be got back: the question names what goes, and
// only "Discard" goes on. Escape, a click outside and "Cancel" keep everything.
Popup {
    id: root

    property string question
    property var onDiscard: null

    // Shows the question; `discard` runs only when the user confirms.
    function ask(text, discard) {
        root.question = text;
        root.onDiscard = discard;
        root.open();
    }

    objectName: "discardConfirmation"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(380, parent ? parent.width - 40 : 380)
    modal: true
    focus: true
    padding: 18
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: root.onDiscard = null

    background: Rectangle {
        radius: 14
        color: Theme.windowBackground
        border.width: 1
        border.color: Theme.glassStroke
    }
    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.45)
    }

    Column {
        width: parent.width
        spacing: 16

        PlainText {
            objectName: "discardQuestion"
            width: parent.width
            text: root.question
            color: Theme.primaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            anchors.right: parent.right
            spacing: 10

            GitTextButton {
                objectName: "cancelDiscardButton"
                text: qsTr("Cancel")
                onClicked: root.close()
            }
            GitTextButton {
                objectName: "confirmDiscardButton"
                text: qsTr("Discard")
                tint: Theme.destructive
                onClicked: {
                    const discard = root.onDiscard;
                    root.close();
                    if (discard)
                        discard();
                }
            }
        }
    }
}
