import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane.Ui.Effects

// One skill of the suggestion list: the skills tile, the name over its summary, the source on the
// right, and a divider below unless it is the last row.
T.AbstractButton {
    id: root

    required property int index
    required property string skillId
    required property string displayName
    required property string summary
    required property string sourceLabel
    property bool isHighlighted: false
    property bool isLast: false

    implicitHeight: 46 + (isLast ? 0 : 1)
    Accessible.role: Accessible.Button
    Accessible.name: displayName

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            anchors.bottomMargin: root.isLast ? 0 : 1
            radius: 10
            color: root.isHighlighted ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
        }
        Rectangle {
            visible: !root.isLast
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 40
            height: 1
            color: Theme.separator
        }
    }
    contentItem: RowLayout {
        spacing: 10
        Rectangle {
            Layout.leftMargin: 10
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            radius: 6
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)
            Image {
                anchors.centerIn: parent
                width: 14
                height: 14
                source: ImageResources.composerSkillsIcon
                sourceSize.width: 28
                sourceSize.height: 28
            }
        }
        Column {
            Layout.fillWidth: true
            Layout.rightMargin: 8
            spacing: 2
            PlainText {
                width: parent.width
                text: root.displayName
                color: Theme.primaryText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            PlainText {
                width: parent.width
                text: root.summary
                color: Theme.secondaryText
                font.pixelSize: 11
                elide: Text.ElideRight
            }
        }
        PlainText {
            Layout.rightMargin: 10
            text: root.sourceLabel
            color: Theme.secondaryText
            font.pixelSize: 11
            font.weight: Font.Medium
        }
    }
}
