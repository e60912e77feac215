import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects

// A soft shadow of a colour (black, or the selected card's blue glow) under a rounded shape,
// `offsetY` points down, behind its siblings. Made only where effects run; plain effects draw none.
Loader {
    id: root

    required property real radius
    required property real blur
    required property real offsetY
    required property color color

    active: !RenderCapabilities.usesPlainEffects && root.color.a > 0
    z: -1

    // qmllint disable unqualified
    sourceComponent: RectangularGlow {
        y: root.offsetY
        glowRadius: root.blur / 2
        spread: 0
        cornerRadius: root.radius + glowRadius
        color: root.color
    }
    // qmllint enable unqualified
}
