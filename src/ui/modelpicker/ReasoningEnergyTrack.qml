pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// The energy fill of the effort slider: a capsule in the tint's gradient (blue to cyan, or the
// purples), with a flow drawn by a shader that speeds up with the level. Fills whatever size it is
// given and lets the pointer through. Where effects are plain, the gradient alone; under reduced
// motion the flow stands still.
Item {
    id: root

    required property real level
    required property bool purpleTint
    property bool reduceMotion: MotionPreferences.reduceMotion
    readonly property bool plainEffects: RenderCapabilities.usesPlainEffects
    readonly property alias phase: flow

    enabled: false
    clip: true
    Accessible.ignored: true

    ReasoningEnergyPhase {
        id: flow

        level: root.level
        reduceMotion: root.reduceMotion
        running: root.visible && !root.plainEffects
    }

    Item {
        id: gradients

        anchors.fill: parent
        layer.enabled: !root.plainEffects
        layer.effect: ShaderEffect {
            property var source
            property size itemSize: Qt.size(width, height)
            property real phase: flow.phase
            property real level: flow.clampedLevel
            property real purpleWeight: root.purpleTint ? 1 : 0

            fragmentShader: "qrc:/Corvane/Ui/ModelPicker/shaders/reasoning_energy.frag.qsb"
        }

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: ModelPickerViews.tintColors(false)[0] }
                GradientStop { position: 0.52; color: ModelPickerViews.tintColors(false)[1] }
                GradientStop { position: 1; color: ModelPickerViews.tintColors(false)[2] }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            opacity: root.purpleTint ? 1 : 0
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: ModelPickerViews.tintColors(true)[0] }
                GradientStop { position: 0.52; color: ModelPickerViews.tintColors(true)[1] }
                GradientStop { position: 1; color: ModelPickerViews.tintColors(true)[2] }
            }
        }
    }

    Component.onCompleted: flow.appear()
}
