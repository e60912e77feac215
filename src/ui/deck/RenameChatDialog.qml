import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.Ui.Effects

// Asks for a chat's new title over the deck: a field filled with the current one, ready to type
// into; "Rename" (Return) hands it on, "Cancel" and Escape change nothing.
Popup {
    id: root

    signal renameChosen(string title)

    // The dialog's buttons, drawn as the rest of the window's: a label on glass in a capsule, the
    // chosen action filled with the accent.
    component DialogButton: T.Button {
        id: button

        leftPadding: 14
        rightPadding: 14
        topPadding: 7
        bottomPadding: 7
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        font.pixelSize: 12
        Accessible.role: Accessible.Button
        Accessible.name: button.text

        contentItem: PlainText {
            text: button.text
            font: button.font
            color: Theme.primaryText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Item {
            GlassSurface {
                anchors.fill: parent
                radius: height / 2
                visible: !button.highlighted
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: button.highlighted ? Theme.accent : "transparent"
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: button.down ? Theme.selectionFill : button.hovered ? Theme.hoverFill : "transparent"
            }
        }
    }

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
            color: Theme.primaryText
            placeholderTextColor: Theme.tertiaryText
            selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)
            selectedTextColor: Theme.primaryText
            font.pixelSize: 13
            leftPadding: 8
            rightPadding: 8
            topPadding: 6
            bottomPadding: 6
            background: Rectangle {
                radius: 6
                color: Qt.rgba(1, 1, 1, 0.06)
                border.width: 1
                border.color: field.activeFocus ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.8) : Theme.glassStroke
            }
            Accessible.name: qsTr("Chat title")
            onAccepted: root.accept()
        }
        RowLayout {
            Layout.topMargin: 4

            Item {
                Layout.fillWidth: true
            }
            DialogButton {
                text: qsTr("Cancel")
                onClicked: root.close()
            }
            DialogButton {
                objectName: "renameChatButton"
                text: qsTr("Rename")
                highlighted: true
                onClicked: root.accept()
            }
        }
    }
}
