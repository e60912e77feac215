pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// A long message's preview on a slightly tilted document card that straightens and lifts under the
// pointer; a click emits `clicked`. The preview fades out towards the bottom (where effects are
// plain it is cut off instead). With reduced motion only the shadow and the border answer the hover,
// easing out in 0.14 s.
T.AbstractButton {
    id: root

    default property alias content: contentHolder.data
    property string effort
    property string executionMode: "standard"
    readonly property bool reduceMotion: MotionPreferences.reduceMotion
    readonly property bool lifted: root.hovered && !root.reduceMotion

    leftPadding: 18
    rightPadding: 18
    topPadding: 17
    bottomPadding: 24
    implicitWidth: contentHolder.childrenRect.width + leftPadding + rightPadding
    implicitHeight: contentHolder.childrenRect.height + topPadding + bottomPadding
    hoverEnabled: true
    rotation: root.lifted ? 0.35 : 1.35
    scale: root.lifted ? 1.008 : 1
    transform: Translate { y: root.lifted ? -4 : 0 }
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Open full message")
    Accessible.description: qsTr("Shows the complete message in a new view")

    Behavior on rotation {
        NumberAnimation { duration: root.reduceMotion ? 140 : 280; easing.type: root.reduceMotion ? Easing.OutQuad : Easing.OutCubic }
    }
    Behavior on scale {
        NumberAnimation { duration: root.reduceMotion ? 140 : 280; easing.type: root.reduceMotion ? Easing.OutQuad : Easing.OutCubic }
    }

    background: Item {
        // The shadow: black below the card, deeper while hovered.
        Rectangle {
            x: 0
            y: root.hovered ? 10 : 7
            width: parent.width
            height: parent.height
            radius: 13
            color: Qt.rgba(0, 0, 0, root.hovered ? 0.28 : 0.22)
            opacity: 0.55
        }
        MessageDocumentFill {
            anchors.fill: parent
            radius: 13
            effort: root.effort
            executionMode: root.executionMode
            strokeOpacity: root.hovered ? 0.30 : 0.18
        }
    }

    // The preview, inside the padding, clipped to the card.
    Item {
        x: root.leftPadding
        y: root.topPadding
        width: root.availableWidth
        height: root.availableHeight
        clip: true

        Item {
            id: contentHolder

            width: parent.width
            height: parent.height
            layer.enabled: !RenderCapabilities.usesPlainEffects
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: contentHolder.width
                    height: contentHolder.height
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: "white" }
                        GradientStop { position: 0.58; color: "white" }
                        GradientStop { position: 0.70; color: Qt.rgba(1, 1, 1, 0.88) }
                        GradientStop { position: 1.0; color: "transparent" }
                    }
                }
            }
        }
    }
}
