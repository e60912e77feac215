import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects

// The soft black shadow under a rounded card or bubble, `offsetY` points down. It is made only
// where effects run (its program is built when it is made); plain effects draw no shadow.
Loader {
    id: root

    required property real radius
    required property real blur
    required property real offsetY
    required property real strength

    active: !RenderCapabilities.usesPlainEffects
    z: -1

    // qmllint disable unqualified
    sourceComponent: RectangularGlow {
        y: root.offsetY
        glowRadius: root.blur / 2
        spread: 0
        cornerRadius: root.radius + glowRadius
        color: Qt.rgba(0, 0, 0, root.strength)
    }
    // qmllint enable unqualified
}
