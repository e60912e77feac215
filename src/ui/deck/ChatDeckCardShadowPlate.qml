import QtQuick
import Corvane.Ui.Deck

// The shadows under a deck card: two black ones (deeper on hover) and a blue glow under the
// selected card; none while the card flies into the chat.
Item {
    id: root

    required property bool isFlightActive
    required property bool isHovering
    required property bool isSelected

    Accessible.ignored: true

    ChatDeckShadow {
        anchors.fill: parent
        radius: 20
        blur: 8
        offsetY: root.isHovering ? 6 : 4
        color: Qt.rgba(0, 0, 0, root.isFlightActive ? 0 : root.isHovering ? 0.24 : 0.16)
    }
    ChatDeckShadow {
        anchors.fill: parent
        radius: 20
        blur: root.isHovering ? 40.32 : 36
        offsetY: root.isHovering ? 24 : 20
        color: Qt.rgba(0, 0, 0, root.isFlightActive ? 0 : root.isHovering ? 0.26 : 0.2)
    }
    ChatDeckShadow {
        anchors.fill: parent
        radius: 20
        blur: root.isHovering ? 22 : 16
        offsetY: 5
        color: Qt.rgba(0.04, 0.52, 1, root.isSelected && !root.isFlightActive ? 0.2 : 0)
    }
}
