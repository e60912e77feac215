import QtQuick
import Corvane.Ui.Effects

// A section of a run view that fades in while moving down from the top as it appears and fades out
// as it goes; it switches at once under reduced motion.
Item {
    id: root

    required property bool shown
    default property alias content: holder.data

    visible: root.opacity > 0
    opacity: root.shown ? 1 : 0
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Behavior on opacity {
        enabled: !MotionPreferences.reduceMotion
        NumberAnimation { duration: 240; easing.type: Easing.InOutQuad }
    }

    Item {
        id: holder

        width: root.width
        height: childrenRect.height
        y: root.shown || MotionPreferences.reduceMotion ? 0 : -8

        Behavior on y {
            enabled: !MotionPreferences.reduceMotion
            NumberAnimation { duration: 240; easing.type: Easing.InOutQuad }
        }
    }
}
