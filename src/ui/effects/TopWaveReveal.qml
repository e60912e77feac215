import QtQuick
import Corvane.Ui.Effects

// Shows `source` through a disc that grows from just below its top centre as `progress` goes from
// 0 (nothing shows) to 1 (revealed, with a soft edge). The source item is hidden and drawn here;
// where effects are plain it is left as it is, revealed at once.
Item {
    id: root

    required property Item source
    property real progress: 1

    Accessible.ignored: true

    WaveRevealGeometry {
        id: geometry
        progress: root.progress
        width: root.width
        height: root.height
    }

    ShaderEffect {
        anchors.fill: parent
        visible: !RenderCapabilities.usesPlainEffects

        property size itemSize: Qt.size(width, height)
        property real centerY: geometry.centerY
        property real radius: geometry.radius
        property real opaqueUntil: geometry.opaqueUntil
        property real clearFrom: geometry.clearFrom
        property variant source: ShaderEffectSource {
            sourceItem: root.source
            hideSource: !RenderCapabilities.usesPlainEffects
        }

        fragmentShader: "qrc:/Corvane/Ui/Effects/shaders/wave_reveal.frag.qsb"
    }
}
