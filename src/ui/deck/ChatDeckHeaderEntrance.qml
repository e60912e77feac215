import QtQuick
import Corvane.Ui.Effects

// A header row of the deck entering with it: opaque in place while open, transparent and 12
// points higher while closed; opening waits `openDelay` milliseconds, closing does not.
Item {
    id: root

    required property bool isOpen
    required property int openDelay
    default property alias content: holder.data

    readonly property bool reduceMotion: MotionPreferences.reduceMotion

    implicitHeight: holder.childrenRect.height

    Item {
        id: holder

        width: root.width
        height: root.height
        opacity: root.isOpen ? 1 : 0
        y: root.isOpen ? 0 : -12
        Behavior on opacity {
            SequentialAnimation {
                PauseAnimation { duration: root.isOpen ? root.openDelay : 0 }
                NumberAnimation { duration: root.reduceMotion ? 180 : 380; easing.type: Easing.OutCubic }
            }
        }
        Behavior on y {
            enabled: !root.reduceMotion
            SequentialAnimation {
                PauseAnimation { duration: root.isOpen ? root.openDelay : 0 }
                NumberAnimation { duration: 380; easing.type: Easing.OutCubic }
            }
        }
    }
}
