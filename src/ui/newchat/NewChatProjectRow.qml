import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.NewChat

// One project of the picker: the monogram badge, the title over the home-abbreviated path, and a
// checkmark for the selected project or the age of its latest activity; a folder that is no longer
// on disk says so in their place. The highlight behind the highlighted row is the picker's own
// shape, which glides between rows.
NewChatProjectPressStyle {
    id: root

    required property string title
    required property string path
    required property string fullPath
    required property string monogram
    required property real monogramPointSize
    required property string ageLabel
    required property bool isSelected
    required property bool isMissing
    required property color accentA
    required property color accentB

    signal pointerEntered

    implicitHeight: 42
    PlainToolTip {
        visible: root.hovered && root.fullPath.length > 0
        delay: 600
        text: root.isMissing ? qsTr("This folder is missing: %1").arg(root.fullPath) : root.fullPath
    }
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.description: root.isMissing ? qsTr("%1, folder missing").arg(root.path) : root.path
    onHoveredChanged: if (root.hovered)
        root.pointerEntered()

    contentItem: rowContent

    Item {
        id: rowContent

        implicitHeight: 42

        Item {
            id: badge

            x: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30

            Rectangle {
                anchors.fill: parent
                radius: 15
                color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, root.isSelected ? 0.12 : 0.07)
            }
            // The selected ring, in the tint's two accents.
            Rectangle {
                anchors.fill: parent
                radius: 15
                visible: root.isSelected
                color: "transparent"
                border.width: 1.2
                border.color: Qt.rgba((root.accentA.r + root.accentB.r) / 2, (root.accentA.g + root.accentB.g) / 2,
                    (root.accentA.b + root.accentB.b) / 2, 1)
            }
            PlainText {
                anchors.centerIn: parent
                text: root.monogram
                font.pixelSize: Math.round(root.monogramPointSize)
                font.weight: Font.DemiBold
                color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, root.isSelected ? 1 : 0.72)
            }
        }

        Column {
            anchors.left: badge.right
            anchors.leftMargin: 11
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1

            PlainText {
                width: parent.width
                text: root.title
                color: Theme.primaryText
                font.pixelSize: 13
                font.weight: root.isSelected ? Font.DemiBold : Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            PlainText {
                width: parent.width
                text: root.path
                color: Theme.secondaryText
                font.pixelSize: Math.round(10.5)
                elide: Text.ElideLeft
                maximumLineCount: 1
            }
        }

        Item {
            id: trailing

            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: root.isMissing ? missing.implicitWidth : root.isSelected ? 12 : age.implicitWidth
            height: 14

            NewChatSymbol {
                anchors.fill: parent
                visible: root.isSelected && !root.isMissing
                name: "checkmark"
                color: Theme.primaryText
                weight: 3
            }
            PlainText {
                id: missing

                objectName: "projectRowMissingMark"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.isMissing
                text: qsTr("Missing")
                color: Theme.systemOrange
                font.pixelSize: 11
                font.weight: Font.Medium
            }
            PlainText {
                id: age

                anchors.verticalCenter: parent.verticalCenter
                visible: !root.isSelected && !root.isMissing
                text: root.ageLabel
                color: Theme.tertiaryText
                font.pixelSize: 11
            }
        }
    }
}
