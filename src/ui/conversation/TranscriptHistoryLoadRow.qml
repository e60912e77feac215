import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects

// The row above the first message while older messages are hidden: "Load 64 earlier messages"
// (a small busy indicator while they load) over "Showing latest 72 of 200 messages".
Item {
    id: root

    required property string title
    required property string subtitle
    required property bool isLoading

    signal loadMore

    implicitHeight: column.implicitHeight + 16
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.onPressAction: root.loadMore()

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: hover.hovered ? Theme.hoverFill : "transparent"
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: root.loadMore()
    }

    Column {
        id: column

        anchors.centerIn: parent
        spacing: 2

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.isLoading ? 16 : titleText.implicitWidth
            height: Math.max(16, titleText.implicitHeight)

            BusyIndicator {
                anchors.centerIn: parent
                visible: root.isLoading
                running: root.isLoading
                width: 16
                height: 16
            }
            PlainText {
                id: titleText

                objectName: "historyLoadTitle"
                anchors.centerIn: parent
                visible: !root.isLoading
                text: root.title
                color: Theme.accent
                font.pixelSize: 13
                font.weight: Font.Medium
            }
        }
        PlainText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.subtitle
            color: Theme.tertiaryText
            font.pixelSize: 11
        }
    }
}
