import QtQuick
import Corvane.Ui.Effects

// A glowing outline of a rounded rectangle (a capsule when the radius is half the height) with a
// bright spot that sweeps around it every `sweepPeriod` seconds and a glow that breathes. Laid
// over the shape it decorates; takes no clicks and is hidden from assistive technology. Under
// reduced motion it stands still.
Item {
    id: root

    property real radius: height / 2
    property color baseColor: "#f2a6ff"
    property color highlightColor: "#2dfdff"
    property bool isMaximumTier: false
    property real lineWidth: 1.1
    property real sweepPeriod: 4.6
    property size outsetScale: Qt.size(1, 1)
    // The border lies on the shape with a tighter glow (a card's edge) instead of standing off it.
    property bool hugsShape: false
    // The sweep and its shadow alone: a ring around a circle.
    property bool bare: false
    property real shadowRadius: root.isMaximumTier ? 7 : 5
    property real frameInterval: 1 / 30
    property bool reduceMotion: MotionPreferences.reduceMotion

    // Room for the glow around the shape.
    readonly property real padding: 18

    enabled: false
    Accessible.ignored: true

    HaloClock {
        id: clock
        sweepPeriod: root.sweepPeriod
        reduceMotion: root.reduceMotion
        running: root.visible && !RenderCapabilities.usesPlainEffects
        frameInterval: root.frameInterval
    }

    ShaderEffect {
        x: -root.padding
        y: -root.padding
        width: root.width + 2 * root.padding
        height: root.height + 2 * root.padding
        visible: !RenderCapabilities.usesPlainEffects

        property size itemSize: Qt.size(width, height)
        property size shapeSize: Qt.size(root.width, root.height)
        property real cornerRadius: root.radius
        property color baseColor: root.baseColor
        property color highlightColor: root.highlightColor
        property real lineWidth: root.lineWidth
        property real pulse: clock.pulse
        property real phase: clock.phase
        property real shadowRadius: root.shadowRadius
        property size outsetScale: root.outsetScale
        property real hugsShape: root.hugsShape ? 1 : 0
        property real bare: root.bare ? 1 : 0

        fragmentShader: "qrc:/Corvane/Ui/Effects/shaders/energy_halo.frag.qsb"
    }

    // Where shaders cannot run: the plain outline.
    Rectangle {
        anchors.fill: parent
        visible: RenderCapabilities.usesPlainEffects
        radius: root.radius
        color: "transparent"
        border.width: root.bare ? root.lineWidth : Math.max(1.3, root.lineWidth)
        border.color: Qt.rgba(root.baseColor.r, root.baseColor.g, root.baseColor.b, 0.82)
    }
}
