import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.NewChat

// The new-chat stage's backdrop: two soft dark gradients under an animated starfield with a bloom
// centred on the stage. It flows at an idle rate, speeds up to a jump while `isResolving` and plays
// a seismic charge; its clock starts at `epoch` (so a stage that continues another continues its
// bloom; when none is given, at the moment it is made). Drawn at 0.62 while the window is inactive;
// takes no input. Where effects are plain only the linear gradient is drawn and no shader is made.
Item {
    id: root

    property real composerInsetHeight: 148
    property bool isResolving: false
    // "blue" or "purple": the accent family of the bloom.
    property string energyTint: "blue"
    property date epoch
    property bool reduceTransparency: false
    property bool increasedContrast: false
    readonly property bool reduceMotion: MotionPreferences.reduceMotion
    readonly property alias clock: bloomClock
    // 0 idle .. 1 resolving, eased whenever `isResolving` changes.
    property real resolve: isResolving ? 1 : 0
    readonly property real darkness: (0.23 + 0.11 * resolve) * (increasedContrast ? 1.3 : 1)

    enabled: false
    Accessible.ignored: true

    Behavior on resolve {
        NumberAnimation { duration: root.reduceMotion ? 140 : 420; easing.type: Easing.OutQuad }
    }

    NewChatStageMetrics {
        id: metrics
        paneWidth: root.width
        paneHeight: root.height
        composerInsetHeight: root.composerInsetHeight
    }

    BloomClock {
        id: bloomClock

        objectName: "bloomClock"
        epoch: root.epoch
        isResolving: root.isResolving
        reduceMotion: root.reduceMotion
        inBackground: root.Window.visibility === Window.Minimized || root.Window.visibility === Window.Hidden
        // Nothing to drive where the bloom is not drawn: no frames for it.
        drawn: root.visible && root.opacity > 0 && !RenderCapabilities.usesPlainEffects
    }

    Item {
        anchors.fill: parent
        opacity: root.Window.active ? 1 : 0.62

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, root.darkness) }
                GradientStop { position: 0.34; color: Qt.rgba(0, 0, 0, 0.62 * root.darkness) }
                GradientStop { position: 0.68; color: Qt.rgba(0, 0, 0, 0.16 * root.darkness) }
                GradientStop { position: 1.0; color: "transparent" }
            }
        }

        // qmllint disable unqualified
        Loader {
            anchors.fill: parent
            active: !RenderCapabilities.usesPlainEffects

            sourceComponent: RadialBackdropGlow {
                centerY: metrics.bloomCenterY
                radius: Math.min(340, Math.max(180, 0.25 * root.width))
                strength: 0.24 + 0.06 * root.resolve
            }
        }

        Loader {
            objectName: "bloomShaderLoader"
            anchors.fill: parent
            active: !RenderCapabilities.usesPlainEffects

            sourceComponent: ShaderEffect {
                property size viewSize: Qt.size(width, height)
                property point bloomCenter: Qt.point(width / 2, metrics.bloomCenterY)
                property point topAnchor: Qt.point(width / 2, 25)
                property real stageTime: bloomClock.stageTime
                property real level: root.reduceTransparency ? 0.62 - 0.18 * root.resolve : 0.52 - 0.2 * root.resolve
                property real contrast: root.increasedContrast ? 0.78 : 1.0
                property real warpPhase: bloomClock.warpPhase
                property real warpJump: bloomClock.warpJump
                property real genie: bloomClock.genie
                property real charge: bloomClock.charge
                property color accentA: root.energyTint === "purple" ? Theme.systemPink : Theme.systemCyan
                property color accentB: root.energyTint === "purple" ? Theme.systemPurple : Theme.systemBlue
                property vector4d intensity: bloomClock.intensityVector
                property real intensityScalar: bloomClock.intensityScalar

                fragmentShader: "qrc:/Corvane/Ui/NewChat/shaders/new_chat_bloom.frag.qsb"
            }
        }
        // qmllint enable unqualified
    }
}
