pragma ComponentBehavior: Bound
import QtQuick

// A small chevron of two strokes pointing `up`, `down` or `right`, `size` points across.
Item {
    id: root

    property string direction: "right"
    property real size: 8
    property real lineWidth: 1.6
    property color color: "white"

    implicitWidth: size
    implicitHeight: direction === "right" ? size : size * 0.6
    rotation: direction === "up" ? 180 : direction === "right" ? -90 : 0
    Accessible.ignored: true

    Repeater {
        model: [-1, 1]

        Rectangle {
            required property int modelData

            x: root.width / 2 - (modelData < 0 ? width - root.lineWidth / 2 : root.lineWidth / 2)
            // The point of the chevron, drawn pointing down before the turn.
            y: root.direction === "right" ? root.height * 0.75 - height : root.height - height
            width: root.size * 0.62
            height: root.lineWidth
            radius: root.lineWidth / 2
            color: root.color
            transformOrigin: modelData < 0 ? Item.Right : Item.Left
            rotation: modelData < 0 ? 40 : -40
        }
    }
}
