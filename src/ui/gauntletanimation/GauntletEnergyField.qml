pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Gauntlet
import Corvane.Ui.GauntletAnimation

// The glow of the gauntlet's reactor over the artifact's frame at energy `progress`: a soft core,
// a turning spectrum ring and two vertical flares, all placed by fractions of the frame so they stay
// on the same spots of the drawing at every size. Under reduced motion the core does not grow and
// the ring does not turn. Decoration only.
Item {
    id: root

    property real progress: 0
    property bool reduceMotion: false
    readonly property real p: Math.max(0, Math.min(1, progress))
    readonly property real coreSize: 0.56 * width
    readonly property point reactor: Qt.point(0.5 * width, 0.365 * height)

    Accessible.ignored: true
    visible: p > 0

    GauntletRadialDisc {
        diameter: root.coreSize
        x: root.reactor.x - width / 2
        y: root.reactor.y - height / 2
        scale: GauntletDrawing.coreGlowScale(root.progress, root.reduceMotion)
        // Every stop is multiplied by the energy: the disc's opacity.
        opacity: root.p
        colors: [Qt.rgba(1, 1, 1, 0.92), GauntletPalette.withOpacity(GauntletPalette.gauntletCyan, 0.58), GauntletPalette.withOpacity(GauntletPalette.gauntletViolet, 0.38), GauntletPalette.withOpacity(GauntletPalette.gauntletMagenta, 0.16), "transparent"]
    }

    GauntletConicRing {
        diameter: 0.38 * root.coreSize
        lineWidth: Math.max(0.018 * root.width, 1)
        x: root.reactor.x - width / 2
        y: root.reactor.y - height / 2
        rotation: GauntletDrawing.reactorRingRotation(root.progress, root.reduceMotion)
        opacity: 0.48 * root.p
        colors: ["white", GauntletPalette.gauntletCyan, GauntletPalette.gauntletViolet, GauntletPalette.gauntletMagenta, "white"]
    }

    Repeater {
        model: [{ x: 0.39, tint: GauntletPalette.gauntletCyan, turn: -7 }, { x: 0.61, tint: GauntletPalette.gauntletMagenta, turn: 7 }]

        delegate: Rectangle {
            id: flare

            required property var modelData

            width: 0.085 * root.width
            height: 0.27 * root.height
            radius: width / 2
            x: flare.modelData.x * root.width - width / 2
            y: 0.695 * root.height - height / 2
            rotation: flare.modelData.turn
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.25; color: GauntletPalette.withOpacity(flare.modelData.tint, 0.12 * root.p) }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.3 * root.p) }
                GradientStop { position: 0.75; color: GauntletPalette.withOpacity(flare.modelData.tint, 0.18 * root.p) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }
}
