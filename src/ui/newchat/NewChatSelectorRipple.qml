import QtQuick
import Corvane.Ui.NewChat

// The ripple that runs once through the project selector: a ring of displacement spreading from the
// centre over `duration` seconds, `elapsed` seconds after it began. Used as the layer effect of
// what it distorts; samples move at most `spread` points.
ShaderEffect {
    // What is distorted: the layer's texture when used as a layer effect.
    property variant source
    property size capsuleSize: Qt.size(width, height)
    property real elapsed: 0
    property real amplitude: 6.5
    property real duration: 0.52
    property real spread: 9

    fragmentShader: "qrc:/Corvane/Ui/NewChat/shaders/model_selector_ripple.frag.qsb"
}
