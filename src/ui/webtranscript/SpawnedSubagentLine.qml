import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.RichContent
import Corvane.Ui.Timeline

// "Spawned <name> (<type>)" in a reasoning row: the name, in the subagent's colour, opens its
// conversation; while the pointer is over it a card describes the subagent.
Row {
    id: root

    required property string subagentID
    required property string nickname
    required property string agentType
    required property string colorHex
    required property string model
    required property string agentDescription
    required property bool isHovered

    signal hoverChanged(string subagentID, bool hovering)
    signal openRequested(string subagentID, string nickname)

    spacing: 4
    z: root.isHovered ? 1 : 0

    PlainText {
        text: qsTr("Spawned")
        font.pixelSize: TimelineStyle.subheadlineSize
        color: Theme.primaryText
    }
    PlainText {
        id: name

        text: root.nickname
        font.pixelSize: TimelineStyle.subheadlineSize
        font.bold: true
        color: root.isHovered ? Qt.lighter(root.colorHex, 1.15) : root.colorHex
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Open %1 subchat").arg(root.nickname)
        Accessible.onPressAction: root.openRequested(root.subagentID, root.nickname)

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
            onHoveredChanged: root.hoverChanged(root.subagentID, hovered)
        }
        TapHandler {
            onTapped: root.openRequested(root.subagentID, root.nickname)
        }
        AgentInfoHoverCard {
            visible: root.isHovered
            x: 0
            y: name.height - height - 24
            name: root.nickname
            color: root.colorHex
            agentType: root.agentType
            model: root.model
            agentDescription: root.agentDescription
        }
    }
    PlainText {
        text: "(" + root.agentType + ")"
        font.pixelSize: TimelineStyle.subheadlineSize
        color: Theme.secondaryText
    }
}
