import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.NewChat

// The new-chat stage's backdrop: two soft dark gradients under an animated starfield with a bloom
// centred on the stage. It flows at an idle rate, speeds up to a jump while `isResolving` and plays
// a seismic charge; its clock starts at `epoch` (so a stage that continues another continues its
// bloom). Drawn at 0.62 while the window is inactive; takes no input.
Item {
    id: root

    property real composerInsetHeight: 148
    property bool isResolving: false
    // "blue" or "purple": the accent family of the bloom.
    property string energyTint: "blue"
    property date epoch: new Date()
    readonly property bool reduceMotion: MotionPreferences.reduceMotion
    readonly property real darkness: (isResolving ? 0.34 : 0.23)

    enabled: false
    Accessible.ignored: true
    opacity: Window.active ? 1 : 0.62

    NewChatStageMetrics {
        id: metrics
        paneWidth: root.width
        paneHeight: root.height
        composerInsetHeight: root.composerInsetHeight
    }

    BloomClock {
        id: clock
        epoch: root.epoch
        isResolving: root.isResolving
        reduceMotion: root.reduceMotion
        // Nothing to drive where the bloom is not drawn: no frames for it.
        hidden: !root.visible || root.opacity === 0 || RenderCapabilities.usesPlainEffects
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, root.darkness) }
            GradientStop { position: 0.34; color: Qt.rgba(0, 0, 0, 0.62 * root.darkness) }
            GradientStop { position: 0.68; color: Qt.rgba(0, 0, 0, 0.16 * root.darkness) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }

    RadialBackdropGlow {
        anchors.fill: parent
        centerY: metrics.bloomCenterY
        radius: Math.min(340, Math.max(180, 0.25 * root.width))
        strength: root.isResolving ? 0.3 : 0.24
    }

    ShaderEffect {
        anchors.fill: parent
        visible: !RenderCapabilities.usesPlainEffects

        property size viewSize: Qt.size(width, height)
        property point bloomCenter: Qt.point(width / 2, metrics.bloomCenterY)
        property point topAnchor: Qt.point(width / 2, 25)
        property real stageTime: clock.stageTime
        property real level: root.isResolving ? 0.32 : 0.52
        property real contrast: 1.0
        property real warpPhase: clock.warpPhase
        property real warpJump: clock.warpJump
        property real genie: clock.genie
        property real charge: clock.charge
        property color accentA: root.energyTint === "purple" ? Theme.systemPink : Theme.systemCyan
        property color accentB: root.energyTint === "purple" ? Theme.systemPurple : Theme.systemBlue
        property vector4d intensity: clock.intensityVector
        property real intensityScalar: clock.intensityScalar

        fragmentShader: "qrc:/Corvane/Ui/NewChat/shaders/new_chat_bloom.frag.qsb"
    }

    Behavior on opacity {
        NumberAnimation { duration: 160 }
    }
}
