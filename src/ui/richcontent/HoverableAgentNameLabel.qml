import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// A subagent's name in its colour that brightens and grows a little under the pointer and then
// shows the agent's description card above it (when there is anything to describe). The card never
// takes the pointer: leaving the name ends the hover.
Item {
    id: root

    required property string name
    required property color color
    property string agentType
    property string modelDisplayName
    property string agentDescription
    readonly property bool isHovering: hover.hovered
    readonly property bool hasDescription: root.agentType.length > 0 || root.modelDisplayName.length > 0 || root.agentDescription.length > 0

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    z: root.isHovering ? 20 : 0

    HoverHandler {
        id: hover
    }

    PlainText {
        id: label

        text: root.name
        color: root.isHovering ? Qt.lighter(root.color, 1.15) : root.color
        font.pixelSize: 13
        font.bold: true
        scale: root.isHovering ? 1.02 : 1.0

        Behavior on scale {
            NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
        }
    }

    AgentInfoHoverCard {
        objectName: "agentInfoHoverCard"
        x: -4
        y: root.height - height - 22
        z: 20
        visible: opacity > 0
        opacity: root.isHovering && root.hasDescription ? 1 : 0
        scale: root.isHovering ? 1 : 0.96
        transformOrigin: Item.BottomLeft
        enabled: false
        name: root.name
        color: root.color
        agentType: root.agentType
        model: root.modelDisplayName
        agentDescription: root.agentDescription

        Behavior on opacity {
            NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
        }
        Behavior on scale {
            NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
        }
    }
}
