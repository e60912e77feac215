import QtQuick
import Corvane.Ui.Effects

// One subagent of the run: its nickname in its colour, its kind, and what it is doing now.
Rectangle {
    id: root

    required property string cardId
    required property string displayName
    required property string agentType
    required property string agentColor
    required property bool isBusy
    required property bool hasPendingPermission
    required property string activityText
    required property string model
    required property string agentDescription

    objectName: "subagentCard:" + cardId
    width: Math.max(150, Math.min(240, content.implicitWidth + 24))
    height: 52
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.045)
    border.width: 1
    border.color: root.hasPendingPermission ? Theme.systemOrange : Theme.glassStroke
    Accessible.role: Accessible.StaticText
    Accessible.name: root.displayName + ", " + root.activityText
    Accessible.description: root.agentDescription

    Column {
        id: content

        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 24
        spacing: 3

        Row {
            spacing: 6

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: root.agentColor
                opacity: root.isBusy ? 1 : 0.5
            }
            Text {
                objectName: "subagentCardName"
                text: root.displayName
                color: root.agentColor
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                text: root.agentType
                color: Theme.tertiaryText
                font.pixelSize: 11
            }
        }
        Text {
            objectName: "subagentCardActivity"
            width: parent.width
            text: root.activityText
            color: root.hasPendingPermission ? Theme.systemOrange : Theme.secondaryText
            font.pixelSize: 11
            elide: Text.ElideRight
        }
    }
}
