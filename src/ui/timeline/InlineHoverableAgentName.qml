import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.RichContent
import Corvane.Ui.Timeline

// A subagent's name in bold in its colour. While the pointer rests on it the name brightens and
// grows a little and the agent's info card floats above it; the card lets the pointer through.
Item {
    id: root

    required property string name
    required property string agentColor
    required property string agentType
    required property string model
    required property string agentDescription
    readonly property bool isHovering: hover.hovered

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    z: root.isHovering ? 20 : 0

    PlainText {
        id: label

        text: root.name
        font.pixelSize: TimelineStyle.bodySize
        font.bold: true
        color: root.isHovering ? Qt.lighter(root.agentColor, 1.15) : root.agentColor
        scale: root.isHovering ? 1.02 : 1

        Behavior on scale {
            enabled: !MotionPreferences.reduceMotion
            NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
        }
    }
    HoverHandler {
        id: hover
    }
    AgentInfoHoverCard {
        objectName: "agentInfoHoverCard"
        x: -4
        y: root.height - height - 22
        visible: opacity > 0
        opacity: root.isHovering ? 1 : 0
        scale: root.isHovering ? 1 : 0.96
        transformOrigin: Item.BottomLeft
        enabled: false
        name: root.name
        color: root.agentColor
        agentType: root.agentType
        model: root.model
        agentDescription: root.agentDescription

        Behavior on opacity {
            enabled: !MotionPreferences.reduceMotion
            NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
        }
        Behavior on scale {
            enabled: !MotionPreferences.reduceMotion
            NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
        }
    }
}
