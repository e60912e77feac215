pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// One cell of a detent wheel, placed on the drum by its distance from the centre: scaled, tilted,
// blurred, faded and shifted along the axis. Its whole rectangle takes a click while it faces the
// viewer enough.
Item {
    id: cell

    required property DetentWheel wheel
    required property int index
    required property var modelData
    readonly property wheelPlacement placed: wheel.motion.placement(index, wheel.shownPosition, width, height)

    width: wheel.cellWidth
    height: wheel.cellHeight
    x: (wheel.width - width) / 2
    y: (wheel.height - height) / 2
    z: placed.z
    opacity: placed.opacity
    visible: placed.opacity > 0
    transform: Matrix4x4 {
        matrix: cell.placed.transform
    }
    layer.enabled: placed.blurRadius > 0 && !RenderCapabilities.usesPlainEffects && !wheel.reduceMotion
    layer.effect: FastBlur {
        radius: cell.placed.blurRadius * 4
        transparentBorder: true
    }

    Loader {
        id: content

        anchors.fill: parent
        sourceComponent: cell.wheel.cell
    }
    Binding {
        target: content.item
        property: "modelData"
        value: cell.modelData
        when: content.item !== null
    }
    Binding {
        target: content.item
        property: "index"
        value: cell.index
        when: content.item !== null
    }

    TapHandler {
        enabled: cell.placed.takesClicks
        cursorShape: Qt.PointingHandCursor
        onTapped: cell.wheel.motion.clickCell(cell.index)
    }
}
