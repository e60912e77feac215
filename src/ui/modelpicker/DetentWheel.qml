pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// A drum of cells seen edge-on that turns along its axis and rests on whole detents: dragged (a
// flick carries on), turned a detent per mouse-wheel notch, scrolled on a trackpad (settling
// 0.09 s after the last event), a cell clicked, or stepped by assistive technology. Each time it
// comes to rest by the user's doing it reports the detent in `settled`; a click on the resting
// centre cell is `activated`. A new `selectedIndex` turns it without a report. The cell component
// is given `modelData` and `index` of its item (required properties of those names), and the cell
// size. Takes the size its owner gives it.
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

    // One cell per item, placed on the drum by its distance from the centre: scaled, tilted,
    // blurred, faded and shifted along the axis. It takes a click while it faces the viewer enough.
    Repeater {
        model: root.items

        Item {
            id: cell

            required property int index
            required property var modelData
            readonly property wheelPlacement placed: motion.placement(index, root.shownPosition, width, height,
                                                                      root.vertical ? root.height : root.width)

            width: root.cellWidth
            height: root.cellHeight
            x: (root.width - width) / 2
            y: (root.height - height) / 2
            z: placed.z
            opacity: placed.opacity
            visible: placed.opacity > 0
            transform: Matrix4x4 {
                matrix: cell.placed.transform
            }
            layer.enabled: placed.blurRadius > 0 && !RenderCapabilities.usesPlainEffects
            layer.effect: FastBlur {
                radius: cell.placed.blurRadius * 2
                transparentBorder: true
            }

            // The owner's cell, made in the owner's own context so that it may use the owner's ids.
            property Item content: null

            Component.onCompleted: content = root.cell.createObject(cell, {
                modelData: cell.modelData,
                index: cell.index,
                width: cell.width,
                height: cell.height
            })
            Component.onDestruction: {
                if (content)
                    content.destroy();
            }

            TapHandler {
                enabled: cell.placed.takesClicks
                cursorShape: Qt.PointingHandCursor
                onTapped: motion.clickCell(cell.index)
            }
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
            // The event's own point says where the pointer is, also before any hover was seen.
            const over = containsMouse || contains(Qt.point(event.x, event.y));
            event.accepted = motion.wheel(delta.x, delta.y, precise, over);
        }
    }

    Component.onCompleted: motion.appear()
    Component.onDestruction: motion.disappear()
}
