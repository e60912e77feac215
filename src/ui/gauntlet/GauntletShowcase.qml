import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Gauntlet

// What the model selector shows while Gauntlet mode is on for the conversation being composed: the
// closed relic, the mode's name in the ivory gradient, a one-line description and the capsule that
// releases the mode. The relic plays its flare each time the showcase comes on screen (not under
// reduced motion). Releasing is the caller's: `released` says the button was activated, and the
// caller removes the showcase.
Column {
    id: root

    property bool increasedContrast: false
    // When the showcase last came on screen with motion allowed (GauntletClock seconds); NaN before.
    property real entranceFlareStart: NaN
    readonly property bool plainEffects: RenderCapabilities.usesPlainEffects

    signal released

    function enter() {
        if (root.visible && !MotionPreferences.reduceMotion)
            root.entranceFlareStart = GauntletClock.now();
    }

    objectName: "gauntletShowcase"
    spacing: 8
    Component.onCompleted: root.enter()
    onVisibleChanged: root.enter()

    GauntletRelicDisplay {
        anchors.horizontalCenter: parent.horizontalCenter
        isClosed: true
        isEmphasized: true
        relicScale: 1.28
        hoverFlareStart: root.entranceFlareStart
        increasedContrast: root.increasedContrast
    }

    GauntletGradientText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Gauntlet Loop")
        font.pixelSize: 13
        font.weight: Font.DemiBold
        increasedContrast: root.increasedContrast
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Builds, critiques, and improves.")
        color: Theme.secondaryText
        font.pixelSize: 11
    }

    ScaleOnPressButton {
        id: release

        objectName: "gauntletReleaseButton"
        anchors.horizontalCenter: parent.horizontalCenter
        pressedScale: 0.9
        pressedOpacity: 1.0
        duration: 0.2
        hoverEnabled: true
        leftPadding: 18
        rightPadding: 18
        implicitHeight: 32
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Release the Gauntlet")
        Accessible.description: qsTr("Returns this thread to the normal model and effort controls")
        onClicked: root.released()

        contentItem: Text {
            text: qsTr("Release the Gauntlet")
            verticalAlignment: Text.AlignVCenter
            color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b,
                root.increasedContrast ? 1 : 0.86)
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b,
                    release.hovered ? 0.13 : 0.07)

                Behavior on color {
                    enabled: !MotionPreferences.reduceMotion
                    ColorAnimation { duration: 120; easing.type: Easing.OutQuad }
                }
            }
            GauntletSpectrumOutline {
                anchors.fill: parent
                opacity: release.hovered ? 0.62 : 0.3

                Behavior on opacity {
                    enabled: !MotionPreferences.reduceMotion
                    NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
                }
            }
        }
    }
}
