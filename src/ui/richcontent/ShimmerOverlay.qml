import QtQuick
import Corvane.Ui.Effects

// A highlight that moves across `target`, only where the target has pixels (on a text's glyphs,
// not between them): lay it over the target, same geometry. While `active` it sweeps in 2.2 s,
// once or over and over (`loops`); turning `active` off hides it and puts the sweep back to its
// start, turning it on again starts a new sweep. It takes no clicks. Where effects are plain it draws
// nothing. It does not look at reduced motion: a caller that wants no motion passes active false.
Item {
    id: root

    required property Item target
    property bool active: false
    property bool loops: true
    property real phase: 0
    // What the shader is given: never smaller than 1 by 1.
    readonly property size shaderSize: Qt.size(Math.max(1, width), Math.max(1, height))

    enabled: false
    opacity: root.active ? 1 : 0
    Accessible.ignored: true

    function restart() {
        sweep.stop();
        root.phase = 0;
        if (root.active)
            sweep.start();
    }

    onActiveChanged: restart()
    Component.onCompleted: restart()

    NumberAnimation {
        id: sweep

        target: root
        property: "phase"
        from: 0
        to: 1
        duration: 2200
        loops: root.loops ? Animation.Infinite : 1
    }

    ShaderEffect {
        anchors.fill: parent
        visible: !RenderCapabilities.usesPlainEffects && root.active

        property real phase: root.phase
        property size viewSize: root.shaderSize
        property real bandWidth: 0.5
        property real peakOpacity: 0.75
        property real startX: -1.1
        property real endX: 2.1
        property real slant: 1.0
        property variant mask: ShaderEffectSource {
            sourceItem: root.target
            hideSource: false
            live: true
        }

        fragmentShader: "qrc:/Corvane/Ui/RichContent/shaders/shimmer_overlay.frag.qsb"
    }
}
