import QtQuick
import Corvane.Ui.Effects

// The strike's distortion as the layer effect of the whole composed stage: a shock front running
// out of `impactCentre` with the strike's `progress`, pushing what it passes by up to `strength`
// points (never more than 36). The stage turns it on only while the strike runs with motion allowed
// and effects are drawn.
ShaderEffect {
    // The stage's layer, set by the layer this is the effect of.
    property var source
    property size stageSize: Qt.size(width, height)
    property point impactCentre
    property real progress: 0
    property real strength: MotionPreferences.reduceMotion ? 0 : 30

    fragmentShader: "qrc:/Corvane/Ui/GauntletAnimation/shaders/gauntlet_impact_field.frag.qsb"
}
