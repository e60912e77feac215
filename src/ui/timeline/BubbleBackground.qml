import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// The shape behind a bubble: glass with a faint outline; an effort's blue or purple gradient with a
// white outline; or for Gauntlet the night gradient with a frost outline, a cyan and violet glow in
// its top-leading corner and an aurora border.
Item {
    id: root

    required property int bubbleStyle
    required property bool isUser
    required property real radius

    readonly property bool isGauntlet: root.bubbleStyle === MessageBubblePresentation.Gauntlet
    readonly property bool isTinted: root.bubbleStyle === MessageBubblePresentation.Blue
        || root.bubbleStyle === MessageBubblePresentation.Purple

    SoftShadow {
        anchors.fill: parent
        radius: root.radius
        blur: root.isUser ? 14 : 8
        offsetY: root.isUser ? 6 : 3
        strength: 0.12
    }
    GlassSurface {
        anchors.fill: parent
        visible: !root.isTinted
        radius: root.radius
    }
    Rectangle {
        anchors.fill: parent
        visible: root.bubbleStyle !== MessageBubblePresentation.Glass
        radius: root.radius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: root.isGauntlet ? Qt.rgba(0.055, 0.055, 0.125, 1)
                    : root.bubbleStyle === MessageBubblePresentation.Purple ? Qt.rgba(0.43, 0.26, 0.88, 1)
                    : Qt.rgba(0.09, 0.44, 0.96, 1)
            }
            GradientStop {
                position: root.isGauntlet ? 0.34 : 1
                color: root.isGauntlet ? Qt.rgba(0.12, 0.102, 0.258, 1)
                    : root.bubbleStyle === MessageBubblePresentation.Purple ? Qt.rgba(0.86, 0.25, 0.86, 1)
                    : Qt.rgba(0.15, 0.70, 0.96, 1)
            }
            GradientStop {
                position: root.isGauntlet ? 0.66 : 1
                color: root.isGauntlet ? Qt.rgba(0.259, 0.125, 0.408, 1)
                    : root.bubbleStyle === MessageBubblePresentation.Purple ? Qt.rgba(0.86, 0.25, 0.86, 1)
                    : Qt.rgba(0.15, 0.70, 0.96, 1)
            }
            GradientStop {
                position: 1
                color: root.isGauntlet ? Qt.rgba(0.071, 0.204, 0.329, 1)
                    : root.bubbleStyle === MessageBubblePresentation.Purple ? Qt.rgba(0.86, 0.25, 0.86, 1)
                    : Qt.rgba(0.15, 0.70, 0.96, 1)
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: root.isGauntlet
        radius: root.radius
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: TimelineStyle.faded(TimelineStyle.gauntletCyan, 0.22) }
            GradientStop { position: 0.4; color: TimelineStyle.faded(TimelineStyle.gauntletViolet, 0.10) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 1
        border.color: root.isGauntlet ? TimelineStyle.faded(TimelineStyle.gauntletFrost, 0.14)
            : root.isTinted ? Qt.rgba(1, 1, 1, 0.2)
            : TimelineStyle.faded(Theme.secondaryText, root.isUser ? 0.2 : 0.16)
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        visible: root.isGauntlet
        radius: Math.max(0, root.radius - 1)
        color: "transparent"
        border.width: 1
        border.color: TimelineStyle.faded(TimelineStyle.gauntletCyan, 0.44)
    }
}
