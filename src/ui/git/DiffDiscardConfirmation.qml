import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Corvane.Ui.Effects
import Corvane.Ui.Git

// Asks before an action that cannot be taken back (a revert that discards work, a stage that marks
// a conflict resolved with its markers): the question names what it does, and only the confirming
// button goes on. Escape, a click outside and "Cancel" keep everything.
Popup {
    id: root

    property string question
    property var onDiscard: null
    property string confirmText: qsTr("Discard")

    // Shows the question; `discard` runs only when the user confirms with `confirmLabel` (by default
    // "Discard").
    function ask(text, discard, confirmLabel) {
        root.question = text;
        root.onDiscard = discard;
        root.confirmText = confirmLabel ?? qsTr("Discard");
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
                text: root.confirmText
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
