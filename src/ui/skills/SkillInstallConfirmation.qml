import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.Ui.Effects
import Corvane.Ui.Skills

// Asks before a downloaded skill is written: its name, where it comes from and every file it
// holds. Closing it any other way than with Install cancels that install.
Popup {
    id: root

    required property SkillsLibraryViewModel viewModel

    function follow() {
        if (root.viewModel.hasPendingInstall)
            root.open();
        else
            root.close();
    }

    objectName: "skillInstallConfirmation"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 460
    padding: 20
    modal: true
    // It takes the keyboard focus while open, on Cancel.
    focus: true
    closePolicy: Popup.CloseOnEscape
    Component.onCompleted: follow()
    onClosed: {
        if (root.viewModel.hasPendingInstall)
            root.viewModel.cancelPendingInstall();
    }

    Connections {
        target: root.viewModel
        function onPendingInstallChanged() {
            root.follow();
        }
    }

    component DialogButton: Button {
        id: button

        leftPadding: 16
        rightPadding: 16
        topPadding: 6
        bottomPadding: 6
        font.pixelSize: 12
        Accessible.name: text

        contentItem: PlainText {
            text: button.text
            font: button.font
            color: Theme.primaryText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 7
            color: button.highlighted ? Theme.accent : button.hovered ? Theme.selectionFill : Theme.glassFill
            border.width: button.highlighted ? 0 : 1
            border.color: Theme.glassStroke
            opacity: button.down ? 0.8 : 1
        }
    }

    background: Rectangle {
        radius: 14
        color: Theme.windowBackground
        border.width: 1
        border.color: Theme.glassStroke
    }

    contentItem: ColumnLayout {
        spacing: 12
        Accessible.role: Accessible.Dialog
        Accessible.name: root.viewModel.pendingInstallTitle
        Accessible.description: root.viewModel.pendingInstallDetail

        PlainText {
            Layout.fillWidth: true
            text: root.viewModel.pendingInstallTitle
            color: Theme.primaryText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        PlainText {
            Layout.fillWidth: true
            text: root.viewModel.pendingInstallDetail
            color: Theme.secondaryText
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        ListView {
            objectName: "pendingInstallFiles"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 180)
            clip: true
            model: root.viewModel.pendingInstallFiles
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: PlainText {
                required property string modelData

                width: ListView.view.width
                text: modelData
                color: Theme.primaryText
                font.family: "monospace"
                font.pixelSize: 11
                elide: Text.ElideMiddle
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 10

            DialogButton {
                // Where the open dialog puts the keyboard focus: the safe choice.
                focus: true
                objectName: "cancelInstallButton"
                text: qsTr("Cancel")
                onClicked: root.close()
            }
            DialogButton {
                objectName: "confirmInstallButton"
                text: qsTr("Install")
                highlighted: true
                onClicked: root.viewModel.confirmPendingInstall()
            }
        }
    }
}
