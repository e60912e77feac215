pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// A drum of cells seen edge-on that turns along its axis and rests on whole detents: dragged (a
// flick carries on), turned a detent per mouse-wheel notch, scrolled on a trackpad (settling
// 0.09 s after the last event), a cell clicked, or stepped by assistive technology. Each time it
// comes to rest by the user's doing it reports the detent in `settled`; a click on the resting
// centre cell is `activated`. A new `selectedIndex` turns it without a report. The cell component
// gets `modelData` and `index` of its item. Takes the size its owner gives it.
Item {
    id: root

    required property var items
    required property Component cell
    required property bool vertical
    required property real spacing
    required property int selectedIndex
    required property real cellWidth
    required property real cellHeight
    property real stepDegrees: 20
    property real entranceSpin: 0
    property string accessibleName
    property string accessibleValue
    property bool reduceMotion: MotionPreferences.reduceMotion
    // The drum's position as drawn: springs after `motion.position`.
    property real shownPosition: motion.position
    readonly property alias motion: motion

    signal settled(int index)
    signal activated

    clip: true
    Accessible.role: Accessible.Slider
    Accessible.name: accessibleName
    Accessible.description: accessibleValue
    Accessible.focusable: true
    Accessible.onIncreaseAction: motion.increment()
    Accessible.onDecreaseAction: motion.decrement()

    DetentWheelMotion {
        id: motion

        count: root.items.length
        selectedIndex: root.selectedIndex
        vertical: root.vertical
        spacing: root.spacing
        stepDegrees: root.stepDegrees
        entranceSpin: root.entranceSpin
        onSettled: index => root.settled(index)
        onActivated: root.activated()
    }

    Behavior on shownPosition {
        enabled: !root.reduceMotion && motion.motion !== DetentWheelMotion.Immediate
        SpringAnimation {
            spring: motion.motion === DetentWheelMotion.Entrance ? motion.entranceSpring : motion.settleSpring
            damping: motion.motion === DetentWheelMotion.Entrance ? motion.entranceDamping : motion.settleDamping
            epsilon: 0.002
        }
    }

    Repeater {
        model: root.items

        DetentWheelCell {
            wheel: root
        }
    }

    DragHandler {
        id: drag

        target: null
        dragThreshold: 3
        xAxis.enabled: !root.vertical
        yAxis.enabled: root.vertical
        onActiveTranslationChanged: {
            if (active)
                motion.dragChanged(root.vertical ? activeTranslation.y : activeTranslation.x);
        }
        onActiveChanged: {
            if (active)
                return;
            motion.dragEnded(root.vertical ? translation.y : translation.x,
                root.vertical ? centroid.velocity.y : centroid.velocity.x);
        }
    }

    // Wheel events reach the item under the pointer: consumed here so nothing behind scrolls.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        hoverEnabled: true
        onWheel: event => {
            const precise = event.pixelDelta.x !== 0 || event.pixelDelta.y !== 0;
            const delta = precise ? event.pixelDelta : event.angleDelta;
            event.accepted = motion.wheel(delta.x, delta.y, precise, containsMouse);
        }
    }

    Component.onCompleted: motion.appear()
    Component.onDestruction: motion.disappear()
}
