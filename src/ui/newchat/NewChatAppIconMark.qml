import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.NewChat

// The application's icon, 80 points, with a soft shadow and an energy halo around its plate.
Item {
    id: root

    implicitWidth: 80
    implicitHeight: 80
    Accessible.ignored: true

    Image {
        id: icon

        anchors.fill: parent
        source: ImageResources.appIcon
        sourceSize.width: 160
        sourceSize.height: 160
        fillMode: Image.PreserveAspectFit
        smooth: true
        // Drawn by its shadow, or plain where effects are.
        visible: RenderCapabilities.usesPlainEffects
    }

    // The shadow is made only where effects run: its blur program is built when it is made.
    Loader {
        anchors.fill: icon
        active: !RenderCapabilities.usesPlainEffects

        // qmllint disable unqualified
        sourceComponent: DropShadow {
            source: icon
            radius: 10
            samples: 21
            transparentBorder: true
            color: Qt.rgba(0, 0, 0, 0.33)
        }
        // qmllint enable unqualified
    }

    EnergyHaloStroke {
        anchors.centerIn: parent
        width: 64.375
        height: 64.375
        radius: 14.453125
        baseColor: Qt.rgba(0.949, 0.651, 1.0, 1)
        highlightColor: Qt.rgba(0.176, 0.992, 1.0, 1)
        lineWidth: 1.1
        sweepPeriod: 4.6
    }
}
