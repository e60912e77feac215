pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.NewChat

// The entrance of one element of the new-chat hero: from transparent, 92 % and 18 points lower
// (and blurred, when `blurs`) into place after `delay` seconds, on a gentle spring. An element
// that `isSuppressed` when it is made is in place from the start (later changes play no part);
// under reduced motion it arrives at once.
Item {
    id: root

    default property alias content: holder.data
    property real delay: 0
    property bool isSuppressed: false
    property bool blurs: false
    property bool hasArrived: false
    property bool completed: false
    readonly property bool reduceMotion: MotionPreferences.reduceMotion
    property real arrival: hasArrived ? 1 : 0

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder

        anchors.fill: parent
        opacity: root.arrival
        scale: 0.92 + 0.08 * root.arrival
        transform: Translate {
            y: 18 * (1 - root.arrival)
        }
        layer.enabled: root.blurs && root.arrival < 1 && !RenderCapabilities.usesPlainEffects
        layer.effect: FastBlur {
            radius: 16 * (1 - root.arrival)
        }
    }

    Behavior on arrival {
        enabled: root.completed && !root.reduceMotion
        NumberAnimation { duration: 620; easing.type: Easing.OutCubic }
    }

    Timer {
        interval: root.reduceMotion ? 0 : root.delay * 1000
        running: root.completed && !root.hasArrived
        onTriggered: root.hasArrived = true
    }

    Component.onCompleted: {
        hasArrived = isSuppressed;
        completed = true;
    }
}
