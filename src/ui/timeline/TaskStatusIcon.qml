import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// A task card's status: a green ring with a check when completed; else a blue ring with a dot that
// breathes between small and dim and full (still and small under reduced motion).
Item {
    id: root

    required property bool completed
    readonly property bool pulses: !root.completed && !MotionPreferences.reduceMotion

    implicitWidth: 20
    implicitHeight: 20

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 1
        width: 18
        height: 18
        radius: 9
        color: "transparent"
        border.width: 2
        border.color: root.completed ? TimelineStyle.faded(TimelineStyle.green, 0.28)
            : TimelineStyle.faded(TimelineStyle.blue, 0.30)
    }
    SymbolIcon {
        anchors.centerIn: parent
        visible: root.completed
        width: 10
        height: 10
        name: "checkmark"
        color: TimelineStyle.green
    }
    Rectangle {
        id: dot

        // 0: small and dim, 1: full; breathes between them while the task runs.
        property real phase

        anchors.centerIn: parent
        visible: !root.completed
        width: 8
        height: 8
        radius: 4
        scale: 0.62 + 0.38 * dot.phase
        opacity: 0.52 + 0.48 * dot.phase
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(0.08, 0.66, 0.99, 1) }
            GradientStop { position: 1; color: Qt.rgba(0, 0.52, 1, 1) }
        }

        SequentialAnimation on phase {
            running: root.pulses && root.visible
            loops: Animation.Infinite
            NumberAnimation { from: 0; to: 1; duration: 820; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1; to: 0; duration: 820; easing.type: Easing.InOutQuad }
        }
    }
}
