import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.Gauntlet

// A rounded outline stroked with the spectrum around its centre, starting at three o'clock; where
// effects are plain, a frost line instead. Set `opacity` for the outline's strength.
Item {
    id: root

    property real radius: height / 2
    property real lineWidth: 1
    readonly property bool plainEffects: RenderCapabilities.usesPlainEffects

    Rectangle {
        id: line

        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: root.lineWidth
        border.color: root.plainEffects ? GauntletPalette.gauntletFrost : "white"
        visible: root.plainEffects
    }
    ConicalGradient {
        anchors.fill: parent
        source: line
        visible: !root.plainEffects
        angle: 90
        gradient: GauntletSpectrumGradient {}
    }
}
