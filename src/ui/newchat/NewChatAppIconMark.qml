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
        visible: false
    }

    DropShadow {
        anchors.fill: icon
        source: icon
        radius: 10
        samples: 21
        transparentBorder: true
        color: Qt.rgba(0, 0, 0, 0.33)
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
