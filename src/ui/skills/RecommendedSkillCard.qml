import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Skills

// A skill that can be installed: the plus button (a spinner while it installs; it opens the
// source for an item that cannot be downloaded) and, when the item has a source, a button that
// opens it.
SkillCard {
    id: root

    required property string itemId
    required property bool hasSource
    required property string installHelp
    required property bool isInstalling
    required property SkillsLibraryViewModel viewModel

    Row {
        spacing: 10

        AbstractButton {
            id: installButton

            objectName: "installButton"
            width: 24
            height: 24
            anchors.verticalCenter: parent.verticalCenter
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: root.installHelp
            PlainToolTip {
                visible: installButton.hovered
                delay: 600
                text: root.installHelp
            }
            onClicked: root.viewModel.installSkill(root.itemId)

            contentItem: Item {
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: root.isInstalling
                    running: visible
                }
                Image {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    visible: !root.isInstalling
                    opacity: 0.6
                    source: SkillIconStyle.symbolSource("plus")
                    sourceSize.width: 36
                    sourceSize.height: 36
                }
            }
        }
        AbstractButton {
            objectName: "openSourceButton"
            width: 22
            height: 22
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasSource
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Open skill source")
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Open skill source")
            onClicked: root.viewModel.openSource(root.itemId)

            contentItem: Image {
                opacity: 0.6
                source: SkillIconStyle.symbolSource("arrow.up.forward.square")
                sourceSize.width: 44
                sourceSize.height: 44
            }
        }
    }
}
