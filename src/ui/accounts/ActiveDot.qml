import QtQuick

// The small dot beside "In use" on the active account's card: when it comes on screen a ring grows
// from it to 2.4 times its size while it fades, three times over 1.6 s each, and then the dot rests:
// a pulse that went on for ever would have the window draw a frame 60 times a second while nothing
// changes. Under reduced motion the dot is still and the ring hides behind it.
Item {
    id: root

    required property color color
    required property bool reduceMotion
    readonly property int pulses: 3

    implicitWidth: 6
    implicitHeight: 6
    Accessible.ignored: true

    Rectangle {
        id: ring
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.5)
        opacity: 0.8

        ParallelAnimation {
            running: !root.reduceMotion && root.visible
            loops: root.pulses
            NumberAnimation { target: ring; property: "scale"; from: 1; to: 2.4; duration: 1600; easing.type: Easing.OutQuad }
            NumberAnimation { target: ring; property: "opacity"; from: 0.8; to: 0; duration: 1600; easing.type: Easing.OutQuad }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.color
    }
}
