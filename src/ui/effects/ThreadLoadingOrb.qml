pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects

// The small busy indicator: nine dots, three by three, lighting up one after the other in a wave
// that runs through the grid row by row every 1.4 s. Still, at 72 % opacity, under reduced motion.
Item {
    id: root

    property color dotColor: "white"
    readonly property bool reduceMotion: MotionPreferences.reduceMotion

    implicitWidth: 12
    implicitHeight: 12
    Accessible.ignored: true

    Repeater {
        model: 9

        Rectangle {
            id: dot

            required property int index

            width: 3
            height: 3
            radius: 1.5
            color: root.dotColor
            x: root.width / 2 + (index % 3 - 1) * 3.6 - width / 2
            y: root.height / 2 + (Math.floor(index / 3) - 1) * 3.6 - height / 2
            opacity: root.reduceMotion ? 0.72 : 0.12
            scale: root.reduceMotion ? 1 : 0.8

            SequentialAnimation {
                running: !root.reduceMotion && root.visible
                loops: Animation.Infinite
                onStopped: {
                    dot.opacity = root.reduceMotion ? 0.72 : 0.12;
                    dot.scale = root.reduceMotion ? 1 : 0.8;
                }

                PauseAnimation { duration: 100 * dot.index }
                SequentialAnimation {
                    loops: Animation.Infinite
                    ParallelAnimation {
                        NumberAnimation { target: dot; property: "opacity"; to: 1.0; duration: 420; easing.type: Easing.InOutQuad }
                        NumberAnimation { target: dot; property: "scale"; to: 1.1; duration: 420; easing.type: Easing.InOutQuad }
                    }
                    ParallelAnimation {
                        NumberAnimation { target: dot; property: "opacity"; to: 0.12; duration: 420; easing.type: Easing.InOutQuad }
                        NumberAnimation { target: dot; property: "scale"; to: 0.8; duration: 420; easing.type: Easing.InOutQuad }
                    }
                    PauseAnimation { duration: 560 }
                }
            }
        }
    }
}
