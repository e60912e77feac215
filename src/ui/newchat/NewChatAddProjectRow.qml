import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.NewChat

// The picker's last row: "Add Project…", a plus in a dashed circle, brighter while hovered.
NewChatProjectPressStyle {
    id: root

    readonly property color foreground: root.hovered ? Theme.primaryText : Theme.secondaryText

    implicitHeight: 42
    Accessible.role: Accessible.Button
    Accessible.name: label.text

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, root.hovered ? 0.08 : 0)
    }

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

            NewChatSymbol {
                anchors.fill: parent
                name: "circle.dashed"
                // One point wide at 30 points across.
                weight: 0.8
                color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, root.hovered ? 0.34 : 0.22)
            }
            NewChatSymbol {
                anchors.centerIn: parent
                width: 14
                height: 14
                name: "plus"
                color: root.foreground
                weight: 2.6
            }
        }
        PlainText {
            id: label

            anchors.left: badge.right
            anchors.leftMargin: 11
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Add Project…")
            color: root.foreground
            font.pixelSize: 13
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
    }
}
