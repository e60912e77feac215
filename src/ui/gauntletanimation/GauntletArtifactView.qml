import QtQuick
import Corvane.Ui.Gauntlet
import Corvane.Ui.GauntletAnimation

// The gauntlet the activation flies, clenches and strikes with: one of the three drawings, fitted
// into the frame, at `artifactOpacity`, with the reactor's energy field over it (which the image's
// opacity does not dim). One accessible image.
Item {
    id: root

    required property string assetName
    required property real energyProgress
    // The image's blur while it changes pose; drawn as a short dimming where blurs are not drawn.
    required property real transitionBlur
    required property real artifactOpacity
    property bool reduceMotion: false

    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("An ivory celestial gauntlet with a glowing aurora reactor")

    Image {
        objectName: "gauntletArtifactImage"
        anchors.fill: parent
        source: root.assetName === "GauntletClosed" ? GauntletImages.closed
            : root.assetName === "GauntletHalfClenched" ? GauntletImages.halfClenched : GauntletImages.open
        sourceSize.width: width
        sourceSize.height: height
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        opacity: root.artifactOpacity * (1 - Math.min(0.35, root.transitionBlur / 14))
        Accessible.ignored: true
    }

    GauntletEnergyField {
        anchors.fill: parent
        progress: root.energyProgress
        reduceMotion: root.reduceMotion
    }
}
