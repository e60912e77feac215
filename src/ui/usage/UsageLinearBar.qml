import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.Usage

// A capsule track with a gradient fill of `progress` of its width (at least 6 when positive), which
// casts a soft glow of its own colour.
Item {
    id: root

    property real progress: 0
    // The single colour of the fill (undefined: the primary colour at 0.75), or an explicit list of
    // colour stops, which wins when it has any colour.
    property var tint: undefined
    property var gradientColors: []
    readonly property var fillStops: UsageViews.barFillStops(root.tint, root.gradientColors, Theme.primaryText)
    readonly property color glowColor: UsageViews.barGlowColor(root.tint, root.gradientColors, Theme.primaryText)

    implicitHeight: 9

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.08)
        border.width: 0.5
        border.color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.06)
    }
    RectangularGlow {
        anchors.fill: fill
        visible: fill.visible && !RenderCapabilities.usesPlainEffects
        glowRadius: 4
        spread: 0.1
        cornerRadius: fill.radius + glowRadius
        color: root.glowColor
    }
    Rectangle {
        id: fill

        objectName: "barFill"
        height: parent.height
        width: root.progress <= 0 ? 0 : Math.max(6, Math.min(1, root.progress) * root.width)
        visible: width > 0
        radius: height / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.fillStops[0] }
            GradientStop { position: 0.5; color: root.fillStops[1] }
            GradientStop { position: 1; color: root.fillStops[2] }
        }
    }
}
