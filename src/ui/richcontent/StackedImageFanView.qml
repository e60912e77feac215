pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.RichContent

// Two to five attached images as a small stack of tilted cards that fans out into a row while the
// pointer is over it; the card under the pointer straightens, lifts, grows and comes to the front.
Item {
    id: root

    required property list<string> paths
    property real maxWidth: 600
    property bool isExpanded: hover.hovered
    property int hoveredIndex: -1
    readonly property int count: Math.min(root.paths.length, 5)
    readonly property size stackSize: AttachmentImageLayout.fanSize(root.count, root.isExpanded)

    implicitWidth: Math.min(stack.width, root.maxWidth)
    implicitHeight: stack.height

    Item {
        id: stack

        anchors.right: parent.right
        width: root.stackSize.width
        height: root.stackSize.height

        Behavior on width {
            NumberAnimation { duration: 450; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
        }

        HoverHandler {
            id: hover
        }

        Repeater {
            model: root.paths.slice(0, 5)

            Item {
                id: slot

                required property string modelData
                required property int index
                readonly property point offset: AttachmentImageLayout.cardOffset(index, root.count, root.isExpanded, root.hoveredIndex)

                objectName: "fanCard" + index
                width: 150
                height: 115
                x: (stack.width - width) / 2 + offset.x
                y: (stack.height - height) / 2 + offset.y
                z: AttachmentImageLayout.cardZ(index, root.count, root.isExpanded, root.hoveredIndex)
                rotation: AttachmentImageLayout.cardRotation(index, root.count, root.isExpanded, root.hoveredIndex)
                scale: AttachmentImageLayout.cardScale(index, root.count, root.isExpanded, root.hoveredIndex)

                Behavior on x {
                    NumberAnimation { duration: 450; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
                }
                Behavior on y {
                    NumberAnimation { duration: 250; easing.type: Easing.OutBack; easing.overshoot: 0.5 }
                }
                Behavior on rotation {
                    NumberAnimation { duration: 450; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
                }
                Behavior on scale {
                    NumberAnimation { duration: 250; easing.type: Easing.OutBack; easing.overshoot: 0.5 }
                }

                HoverHandler {
                    onHoveredChanged: {
                        if (hovered)
                            root.hoveredIndex = slot.index;
                        else if (root.hoveredIndex === slot.index)
                            root.hoveredIndex = -1;
                    }
                }

                ChatAttachmentImageCard {
                    anchors.centerIn: parent
                    path: slot.modelData
                    maxWidth: 150
                    maxHeight: 115
                }
            }
        }
    }
}
