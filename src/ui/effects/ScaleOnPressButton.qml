import QtQuick
import QtQuick.Templates as T
import Corvane.Ui.Effects

// A button that shrinks and dims while it is held down: to `pressedScale` and `pressedOpacity`
// over `duration` seconds. Under reduced motion it only dims (to at most 0.82) and does not
// animate; a disabled button shows no feedback. The label is the button's content item.
T.AbstractButton {
    id: root

    required property real pressedScale
    required property real pressedOpacity
    required property real duration

    PressFeedback {
        id: feedback
        pressed: root.down
        enabled: root.enabled
        reduceMotion: MotionPreferences.reduceMotion
        pressedScale: root.pressedScale
        pressedOpacity: root.pressedOpacity
    }

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 0
    scale: feedback.scale
    opacity: feedback.opacity

    Behavior on scale {
        enabled: !MotionPreferences.reduceMotion
        NumberAnimation { duration: root.duration * 1000; easing.type: Easing.OutQuad }
    }
    Behavior on opacity {
        enabled: !MotionPreferences.reduceMotion
        NumberAnimation { duration: root.duration * 1000; easing.type: Easing.OutQuad }
    }
}
