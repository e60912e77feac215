pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Gauntlet
import Corvane.Ui.GauntletAnimation

// The strike over the whole stage: a wide and a core beam through the impact point, three shock
// rings running out of it one after another, 52 sparks flying outward along the golden angle, and
// a flash. It draws only what its three values say; with all three at 0 nothing shows.
// Decoration only.
Item {
    id: root

    required property point center
    required property real impactProgress
    required property real beamIntensity
    required property real flashOpacity
    readonly property real shorterSide: Math.min(width, height)
    readonly property real diagonal: Math.hypot(width, height)
    readonly property real b: Math.max(0, Math.min(1, beamIntensity))
    readonly property real sparkOpacity: GauntletDrawing.sparkOpacity(impactProgress)

    Accessible.ignored: true

    // The beams: their colour runs top to bottom, and they fade out sideways.
    Repeater {
        model: [{ wide: true }, { wide: false }]

        delegate: Item {
            id: beam

            required property var modelData

            visible: root.b > 0
            width: beam.modelData.wide ? GauntletDrawing.wideBeamWidth(root.b) : GauntletDrawing.coreBeamWidth(root.b)
            height: 1.2 * root.height
            x: root.center.x - width / 2
            y: -0.1 * root.height

            Rectangle {
                anchors.fill: parent
                opacity: beam.modelData.wide ? 0.34 * root.b : 0.8 * root.b
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.35; color: GauntletPalette.withOpacity(GauntletPalette.gauntletCyan, 0.6) }
                    GradientStop { position: 0.5; color: beam.modelData.wide ? GauntletPalette.gauntletViolet : "white" }
                    GradientStop { position: 0.65; color: GauntletPalette.withOpacity(GauntletPalette.gauntletMagenta, 0.6) }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
        }
    }

    Repeater {
        model: 3

        delegate: GauntletConicRing {
            required property int index

            readonly property real maximum: GauntletDrawing.ringMaximumDiameter(index, root.shorterSide)

            objectName: "gauntletImpactRing" + index
            diameter: GauntletDrawing.ringDiameter(index, root.impactProgress, maximum)
            lineWidth: GauntletDrawing.ringLineWidth(index, root.impactProgress)
            opacity: GauntletDrawing.ringOpacity(index, root.impactProgress)
            visible: opacity > 0
            x: root.center.x - width / 2
            y: root.center.y - height / 2
            colors: [GauntletPalette.withOpacity(GauntletPalette.gauntletCyan, 0.92), "white", GauntletPalette.withOpacity(GauntletPalette.gauntletViolet, 0.92), GauntletPalette.withOpacity(GauntletPalette.gauntletMagenta, 0.84), GauntletPalette.withOpacity(GauntletPalette.gauntletCyan, 0.92)]
        }
    }

    Repeater {
        model: root.sparkOpacity > 0 ? GauntletDrawing.sparkCount : 0

        delegate: Rectangle {
            id: spark

            required property int index
            readonly property point at: GauntletDrawing.sparkPosition(index, root.impactProgress, root.center, root.diagonal)
            readonly property int tint: GauntletDrawing.sparkColour(index)

            width: GauntletDrawing.sparkSize(index)
            height: width
            radius: width / 2
            x: at.x - width / 2
            y: at.y - height / 2
            opacity: root.sparkOpacity
            color: tint === 0 ? GauntletPalette.gauntletCyan : tint === 1 ? GauntletPalette.gauntletViolet
                : tint === 2 ? GauntletPalette.gauntletMagenta : "white"
        }
    }

    GauntletRadialDisc {
        objectName: "gauntletImpactFlash"
        diameter: 1.04 * root.shorterSide
        gradientRadius: 0.48 * root.shorterSide
        x: root.center.x - width / 2
        y: root.center.y - height / 2
        scale: GauntletDrawing.flashScale(root.flashOpacity)
        opacity: root.flashOpacity
        visible: root.flashOpacity > 0
        colors: [Qt.rgba(1, 1, 1, 0.96), GauntletPalette.withOpacity(GauntletPalette.gauntletCyan, 0.72), GauntletPalette.withOpacity(GauntletPalette.gauntletViolet, 0.4), GauntletPalette.withOpacity(GauntletPalette.gauntletMagenta, 0.18), "transparent"]
    }
}
