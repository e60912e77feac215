pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.GauntletAnimation

// The Gauntlet activation over a whole window, made by GauntletAnimationViewModel: the window
// darkens, the gauntlet flies from the launch point to the upper middle, charges, clenches into a
// fist and strikes (with the impact field's distortion where shaders run and motion is allowed),
// and the explanation card asks to confirm. "Use Gauntlet" (or Return) plays the retreat and then
// reports `confirmed`; "Not now" and the close button report `dismissRequested`. It takes every
// click and key while it shows; Escape is the controller's.
FocusScope {
    id: root

    // In the view, clamped into it.
    required property point sourcePoint
    readonly property GauntletActivationScene scene: scene
    readonly property bool reduceMotion: MotionPreferences.reduceMotion
    readonly property bool plainEffects: RenderCapabilities.usesPlainEffects

    signal dismissRequested
    signal confirmed

    objectName: "gauntletAnimationView"
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Gauntlet")
    Keys.onPressed: event => {
        // Tab goes round the scene's buttons (the window's keyboard road keeps it in this dialog).
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            event.accepted = false;
            return;
        }
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && scene.explanationIsVisible)
            scene.confirmActivation();
        // Nothing typed reaches the window underneath.
        event.accepted = true;
    }
    Component.onCompleted: scene.start()

    GauntletActivationScene {
        id: scene

        reduceMotion: root.reduceMotion
        stageSize: Qt.size(root.width, root.height)
        sourcePoint: root.sourcePoint
        onConfirmed: root.confirmed()
        onExplanationChanged: if (scene.explanationIsFocused)
            card.takeFocus()
    }
    FrameAnimation {
        running: scene.animating
        onTriggered: scene.tick()
    }

    // Clicks and the wheel stop here.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    Item {
        id: stage

        objectName: "gauntletStage"
        anchors.fill: parent
        layer.enabled: scene.impactFieldActive && !root.plainEffects
        layer.effect: GauntletImpactField {
            impactCentre: scene.impactCentre
            progress: scene.impactProgress
        }

        GauntletBlackoutView {
            anchors.fill: parent
            progress: scene.blackoutProgress
            center: scene.restingPoint
            reduceMotion: root.reduceMotion
        }

        GauntletArtifactView {
            id: artifact

            objectName: "gauntletArtifact"
            width: scene.artifactHeight * 2 / 3
            height: scene.artifactHeight
            x: scene.artifactCentre.x - width / 2
            y: scene.artifactCentre.y - height / 2
            assetName: scene.artifactAssetName
            energyProgress: scene.energyProgress
            transitionBlur: scene.artifactTransitionBlur
            artifactOpacity: scene.artifactOpacity
            reduceMotion: root.reduceMotion
            transform: [
                Scale {
                    origin.x: artifact.width / 2
                    origin.y: artifact.height / 2
                    xScale: scene.flightScale
                    yScale: scene.flightScale
                },
                Scale {
                    origin.x: artifact.width / 2
                    origin.y: artifact.height
                    xScale: scene.kickScale
                    yScale: scene.kickScale
                },
                Translate {
                    y: -scene.kickLift
                },
                Rotation {
                    origin.x: artifact.width / 2
                    origin.y: artifact.height / 2
                    axis: Qt.vector3d(0.2, 1, 0.14)
                    angle: scene.flightTilt
                },
                Rotation {
                    origin.x: artifact.width / 2
                    origin.y: artifact.height / 2
                    axis: Qt.vector3d(0, 1, 0)
                    angle: scene.clenchYaw
                },
                Rotation {
                    origin.x: artifact.width / 2
                    origin.y: artifact.height / 2
                    angle: scene.flightRoll
                }
            ]
        }

        GauntletImpactEffectView {
            anchors.fill: parent
            center: scene.impactCentre
            impactProgress: scene.impactProgress
            beamIntensity: scene.beamIntensity
            flashOpacity: scene.flashOpacity
        }
    }

    GauntletExplanationCard {
        id: card

        // 1 while the card is in view, eased as the scene says.
        property real shown: scene.explanationIsVisible ? 1 : 0

        function takeFocus() {
            useFocus.forceActiveFocus();
        }

        objectName: "gauntletExplanationCard"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - height - scene.cardBottomPadding + (root.reduceMotion ? 0 : (1 - shown) * (height + scene.cardBottomPadding))
        opacity: shown
        visible: shown > 0
        enabled: scene.explanationIsVisible && !scene.confirmationInFlight
        onDismissRequested: root.dismissRequested()
        onConfirmRequested: scene.confirmActivation()

        Behavior on shown {
            NumberAnimation { duration: scene.explanationTransition * 1000; easing.type: Easing.OutQuad }
        }
        Item {
            id: useFocus

            focus: true
        }
    }

    GauntletCloseButton {
        objectName: "gauntletCloseButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 24
        opacity: scene.blackoutProgress
        onClicked: root.dismissRequested()
    }
}
