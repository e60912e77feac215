import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Settings

// A confirmation of a destructive settings action: title, message, "Cancel" and the action. It takes
// the keyboard focus while open (on "Cancel", the safe choice) and is read as a dialog with its
// title and message.
Popup {
    id: root

    property string title
    property string message
    property string actionText
    signal confirmed

    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 360
    padding: 20
    background: GlassSurface {
        radius: 14
        floating: true
    }
    contentItem: Column {
        spacing: 14
        Accessible.role: Accessible.Dialog
        Accessible.name: root.title
        Accessible.description: root.message

        PlainText {
            width: root.availableWidth
            text: root.title
            color: Theme.primaryText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        PlainText {
            width: root.availableWidth
            text: root.message
            color: Theme.secondaryText
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        Row {
            anchors.right: parent.right
            spacing: 10

            SettingsCapsuleButton {
                // Where the open dialog puts the keyboard focus: the safe choice.
                focus: true
                objectName: "dialogCancelButton"
                wide: true
                text: qsTr("Cancel")
                onClicked: root.close()
            }
            SettingsCapsuleButton {
                objectName: "dialogConfirmButton"
                wide: true
                destructive: true
                text: root.actionText
                onClicked: {
                    root.close();
                    root.confirmed();
                }
            }
        }
    }
}
