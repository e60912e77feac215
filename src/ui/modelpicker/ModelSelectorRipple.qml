import QtQuick
import Corvane.Ui.Effects

// The model selector's ripple as a layer effect: a ring that runs out from the centre for 0.48 s
// after each change of `sequence`, pushing the pixels it passes outward by up to 6 points. At rest,
// and under reduced motion, the content is drawn as it is.
ShaderEffect {
    id: root

    // The layer of the content, set by the layer it is the effect of.
    property var source
    property int sequence: 0
    // Seconds since the last change, up to 0.48.
    property real time: 0.48
    property size itemSize: Qt.size(width, height)
    property real amplitude: MotionPreferences.reduceMotion ? 0 : 4.5
    property real ringWidth: 0.42
    property real decay: 8.0
    property real margin: 6

    fragmentShader: "qrc:/Corvane/Ui/ModelPicker/shaders/model_selector_ripple.frag.qsb"
    onSequenceChanged: ripple.restart()

    NumberAnimation {
        id: ripple

        target: root
        property: "time"
        from: 0
        to: 0.48
        duration: 480
    }
}
