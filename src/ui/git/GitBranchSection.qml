import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Git

// "Branch" with the current branch as a toggle that opens the branch picker.
ColumnLayout {
    id: root

    required property GitHubSheetModel sheet

    spacing: 10

    RowLayout {
        Layout.fillWidth: true

        PlainText {
            text: qsTr("Branch")
            color: Theme.primaryText
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Item {
            Layout.fillWidth: true
        }
        AbstractButton {
            id: toggle

            objectName: "branchToggle"
            Layout.maximumWidth: root.width * 0.7
            implicitWidth: label.implicitWidth + 8
            implicitHeight: label.implicitHeight + 8
            hoverEnabled: true
            enabled: !root.sheet.isBusy
            Accessible.role: Accessible.Button
            Accessible.name: root.sheet.branchDisplayName
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Switch branch")
            onClicked: root.sheet.toggleBranchList()

            contentItem: Item {}
            background: Rectangle {
                radius: 6
                color: toggle.hovered && toggle.enabled ? Theme.hoverFill : "transparent"
            }

            Row {
                id: label

                anchors.centerIn: parent
                spacing: 6
                opacity: toggle.enabled ? 1 : 0.5

                GitSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    name: "point.3.connected.trianglepath.dotted"
                    color: Theme.primaryText
                }
                PlainText {
                    objectName: "branchName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, root.width * 0.7 - 48)
                    text: root.sheet.branchDisplayName
                    color: Theme.primaryText
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    elide: Text.ElideMiddle
                }
                GitSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    name: root.sheet.showsBranchList ? "chevron.up" : "chevron.down"
                    color: Theme.primaryText
                    weight: 1.3
                }
            }
        }
    }

    GitBranchPicker {
        Layout.fillWidth: true
        visible: root.sheet.showsBranchList
        sheet: root.sheet
    }
}
