import QtQuick
import Corvane.Ui.NewChat

// The ripple that runs once through the project selector: the model selector's ripple shader, a ring
// of displacement spreading from the centre, played over `duration` seconds and drawn `elapsed`
// seconds after it began. Used as the layer effect of what it distorts; samples move at most
// `spread` points.
ShaderEffect {
    // What is distorted: the layer's texture when used as a layer effect.
    property variant source
    property size capsuleSize: Qt.size(width, height)
    property real elapsed: 0
    property real amplitude: 6.5
    property real duration: 0.52
    property real spread: 9

    // The shader's own clock runs 0.48 s; the selector's ripple is stretched to `duration`.
    readonly property size itemSize: capsuleSize
    readonly property real time: Math.min(Math.max(elapsed / Math.max(duration, 0.001), 0), 1) * 0.48
    readonly property real ringWidth: 0.42
    readonly property real decay: 8.0
    readonly property real margin: spread

    fragmentShader: "qrc:/Corvane/Ui/NewChat/shaders/model_selector_ripple.frag.qsb"
}
