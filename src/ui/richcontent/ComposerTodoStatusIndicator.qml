import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// The 18-point glyph before a to-do: a blue check for a completed item, a breathing blue dot for the
// one in progress (still, small and faint with reduced motion), an empty slot for anything else.
Item {
    id: root

    required property bool isCompleted
    required property bool isInProgress
    readonly property bool reduceMotion: MotionPreferences.reduceMotion

    implicitWidth: 18
    implicitHeight: 18
    Accessible.ignored: true

    Symbol {
        anchors.centerIn: parent
        visible: root.isCompleted
        name: "checkmark.circle.fill"
        color: Theme.systemBlue
        width: 15
        height: 15
    }

    Rectangle {
        id: dot

        objectName: "inProgressDot"
        anchors.centerIn: parent
        visible: root.isInProgress && !root.isCompleted
        width: 10
        height: 10
        radius: 5
        // 0: small and faint; 1: full. It breathes between the two unless motion is reduced.
        property real pulse

        scale: 0.64 + 0.36 * dot.pulse
        opacity: 0.56 + 0.44 * dot.pulse
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(0.08, 0.66, 0.99, 1) }
            GradientStop { position: 1; color: Qt.rgba(0, 0.52, 1, 1) }
        }

        SequentialAnimation on pulse {
            running: dot.visible && !root.reduceMotion
            loops: Animation.Infinite
            NumberAnimation { from: 0; to: 1; duration: 820; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1; to: 0; duration: 820; easing.type: Easing.InOutQuad }
        }
    }
}
