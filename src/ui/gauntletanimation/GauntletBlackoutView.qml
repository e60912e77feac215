import QtQuick
import Corvane.Ui.Gauntlet
import Corvane.Ui.GauntletAnimation

// The activation's darkening: a black veil over the whole window (from 12 % of the progress on), a
// dark bloom and a faint spectrum halo ring growing out of `center`. Under reduced motion bloom and
// ring keep their full size. Decoration only.
Item {
    id: root

    required property real progress
    required property point center
    required property bool reduceMotion
    readonly property real diagonal: Math.hypot(width, height)
    readonly property real p: Math.max(0, Math.min(1, progress))

    Accessible.ignored: true

    Rectangle {
        objectName: "gauntletBlackoutVeil"
        anchors.fill: parent
        color: "black"
        opacity: GauntletDrawing.veilOpacity(root.progress)
    }

    GauntletRadialDisc {
        diameter: 1.78 * root.diagonal
        gradientRadius: 0.62 * root.diagonal
        x: root.center.x - width / 2
        y: root.center.y - height / 2
        scale: GauntletDrawing.bloomScale(root.progress, root.reduceMotion)
        opacity: root.p
        visible: root.p > 0
        colors: [Qt.rgba(0.065, 0.085, 0.17, 1), Qt.rgba(0.018, 0.022, 0.06, 1), Qt.rgba(0, 0, 0, 0.94), Qt.rgba(0, 0, 0, 0.54), "transparent"]
    }

    GauntletConicRing {
        diameter: 0.48 * root.diagonal
        lineWidth: 1
        x: root.center.x - width / 2
        y: root.center.y - height / 2
        scale: GauntletDrawing.haloRingScale(root.progress, root.reduceMotion)
        opacity: 0.42 * root.p
        visible: root.p > 0
        colors: [GauntletPalette.withOpacity(GauntletPalette.gauntletCyan, 0.3), GauntletPalette.withOpacity(GauntletPalette.gauntletViolet, 0.28), GauntletPalette.withOpacity(GauntletPalette.gauntletMagenta, 0.18), GauntletPalette.withOpacity(GauntletPalette.gauntletCyan, 0.3)]
    }
}
