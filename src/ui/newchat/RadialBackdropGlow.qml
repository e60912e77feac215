import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.NewChat

// A radial darkening from black at `strength` in the centre to clear at `radius`, centred across
// the width at `centerY`. Left out where effects are plain.
Item {
    id: root

    property real centerY: height / 2
    property real radius: 200
    property real strength: 0.24

    RadialGradient {
        anchors.fill: parent
        visible: !RenderCapabilities.usesPlainEffects
        horizontalOffset: 0
        verticalOffset: root.centerY - root.height / 2
        horizontalRadius: root.radius
        verticalRadius: root.radius
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, root.strength) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
}
