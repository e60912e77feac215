import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Gauntlet

// The button that switches a conversation into Gauntlet mode: the open gauntlet relic in a square
// of `relicSize` over the two-line caption, across the whole width it is given. The pointer over it
// lifts the relic and plays a one-shot flare; a click reports the relic's centre on screen (global
// coordinates, top-left origin), or the pointer's position while the relic has not been placed yet.
ScaleOnPressButton {
    id: root

    property real relicScale: 1
    property real relicSize: 104
    // When the pointer last entered with motion allowed (GauntletClock seconds); NaN before.
    property real hoverFlareStart: NaN
    readonly property alias sourceAnchor: anchor

    // The relic's centre on screen.
    signal launched(point screenPoint)

    objectName: "gauntletLaunchControl"
    pressedScale: 0.965
    pressedOpacity: 0.92
    duration: 0.1
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Gauntlet Loop")
    Accessible.description: qsTr("Builds, critiques, and improves until the result is ready")
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: qsTr("Start the Gauntlet Loop \u2014 builds, critiques, and improves")
    onHoveredChanged: {
        if (hovered && !MotionPreferences.reduceMotion)
            root.hoverFlareStart = GauntletClock.now();
    }
    onClicked: root.launched(anchor.pointOrPointer())

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    // Behind the relic's square, at the top of the row, centred across it.
    GauntletSourceAnchor {
        id: anchor

        objectName: "gauntletSourceAnchor"
        x: root.leftPadding + (root.availableWidth - root.relicSize) / 2
        y: root.topPadding
        z: -1
        width: root.relicSize
        height: root.relicSize
    }

    contentItem: Column {
        spacing: 8

        Item {
            width: parent.width
            height: root.relicSize

            GauntletRelicDisplay {
                anchors.centerIn: parent
                isClosed: false
                isEmphasized: root.hovered
                relicScale: root.relicScale
                hoverFlareStart: root.hoverFlareStart

                // Close to a spring of response 0.34 s and damping 0.82 (a slight overshoot); a
                // short ease-out under reduced motion.
                Behavior on emphasis {
                    NumberAnimation {
                        duration: MotionPreferences.reduceMotion ? 140 : 340
                        easing.type: MotionPreferences.reduceMotion ? Easing.OutQuad : Easing.OutBack
                        easing.overshoot: 0.6
                    }
                }
            }
        }
        Column {
            width: parent.width
            spacing: 2

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Gauntlet Loop")
                color: Theme.primaryText
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Builds, critiques, and improves")
                color: Theme.secondaryText
                font.pixelSize: 11
            }
        }
    }
}
