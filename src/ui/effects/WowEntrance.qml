import QtQuick
import Corvane.Ui.Effects

// An entrance in which the content grows from a point while turning in from the side, after
// `delay` seconds, on a critically damped spring of about 1 s; it keeps a tilt of `restingTilt`
// degrees throughout. Under reduced motion it only fades in, on the same curve.
Item {
    id: root

    default property alias content: holder.data
    property real restingTilt: 0
    property real delay: 0
    property bool showed: false
    readonly property bool reduceMotion: MotionPreferences.reduceMotion

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder

        anchors.fill: parent
        opacity: root.reduceMotion ? (root.showed ? 1 : 0) : 1
        transform: [
            Scale {
                origin.x: holder.width / 2
                origin.y: holder.height / 2
                xScale: root.reduceMotion || root.showed ? 1 : 0.01
                yScale: xScale

                Behavior on xScale {
                    NumberAnimation { duration: 1000; easing.type: Easing.OutExpo }
                }
            },
            Rotation {
                origin.x: holder.width / 2
                origin.y: holder.height / 2
                axis { x: 0; y: 1; z: 0 }
                angle: root.reduceMotion || root.showed ? 0 : -80

                Behavior on angle {
                    NumberAnimation { duration: 1000; easing.type: Easing.OutExpo }
                }
            },
            Rotation {
                origin.x: holder.width / 2
                origin.y: holder.height / 2
                angle: root.restingTilt
            }
        ]

        Behavior on opacity {
            NumberAnimation { duration: 1000; easing.type: Easing.OutExpo }
        }
    }

    Timer {
        interval: root.delay * 1000
        running: !root.showed
        onTriggered: root.showed = true
    }
}
