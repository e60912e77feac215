import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.NewChat

// A radial darkening from black at `strength` in the centre to clear at `radius`, centred across
// the width at `centerY`. Made only where effects run (its gradient is a shader).
RadialGradient {
    id: root

    property real centerY: height / 2
    property real radius: 200
    property real strength: 0.24

    horizontalOffset: 0
    verticalOffset: root.centerY - root.height / 2
    horizontalRadius: root.radius
    verticalRadius: root.radius
    gradient: Gradient {
        GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, root.strength) }
        GradientStop { position: 1.0; color: "transparent" }
    }
}
