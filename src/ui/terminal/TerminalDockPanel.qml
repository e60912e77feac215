pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Terminal

// The dock's rounded dark panel: a soft shadow below it, the terminal's background, a sheen along
// its top and a fine edge that fades from top to bottom. Its children lie on top.
Item {
    id: root

    readonly property real radius: TerminalDockGeometry.cornerRadius

    // Shadow: black 38 % spread about 26 points, 4 points down, in a few soft layers.
    Repeater {
        model: 4
        delegate: Rectangle {
            required property int index
            readonly property real spread: 6 + root.radius * 0.2 * index

            x: -spread
            y: 4 - spread
            width: root.width + 2 * spread
            height: root.height + 2 * spread
            radius: root.radius + spread
            color: Qt.rgba(0, 0, 0, 0.38 / 5)
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: TerminalPalette.background
    }
    // The edge: the gradient fills the shape and the background covers all but its outer point.
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.16) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.04) }
        }
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: root.radius - 1
        color: TerminalPalette.background
    }
    // The sheen, 34 points high; the shape's rounded bottom lies below where it has faded out.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 1
        height: 34 + root.radius
        radius: root.radius - 1
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.06) }
            GradientStop { position: 34 / (34 + root.radius); color: Qt.rgba(1, 1, 1, 0) }
        }
    }
}
