import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// The model and effort of a user message, in a small glass capsule that grows and fades in over
// the bubble's top edge while the pointer is over the bubble. It takes no clicks and is not read out.
Item {
    id: root

    required property string label
    required property string detail
    required property color detailColor
    required property bool hovering

    implicitWidth: content.implicitWidth + 20
    implicitHeight: content.implicitHeight + 8
    enabled: false
    opacity: root.hovering ? 1 : 0
    scale: root.hovering ? 1 : 0.92
    transformOrigin: Item.TopRight
    Accessible.ignored: true

    Behavior on opacity {
        enabled: !MotionPreferences.reduceMotion
        NumberAnimation { duration: 150; easing.type: Easing.OutQuad }
    }
    Behavior on scale {
        enabled: !MotionPreferences.reduceMotion
        NumberAnimation { duration: 150; easing.type: Easing.OutQuad }
    }

    GlassSurface {
        anchors.fill: parent
        radius: height / 2
        moreOpaque: true
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: TimelineStyle.faded(Theme.secondaryText, 0.22)
    }
    Row {
        id: content

        anchors.centerIn: parent
        spacing: 5

        PlainText {
            text: root.label
            font.pixelSize: TimelineStyle.caption2Size
            font.weight: Font.Medium
            color: Theme.primaryText
        }
        PlainText {
            visible: root.detail.length > 0
            text: root.detail
            font.pixelSize: TimelineStyle.caption2Size
            font.weight: Font.Medium
            color: root.detailColor
        }
    }
}
