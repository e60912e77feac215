import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// "Expand plan" or "Show less": a glass capsule that toggles the long plan's height.
ScaleOnPressButton {
    id: root

    required property string title

    pressedScale: 0.96
    pressedOpacity: 1
    duration: 0.14
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    Accessible.role: Accessible.Button
    Accessible.name: root.title

    background: Item {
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
            border.color: TimelineStyle.faded(Theme.secondaryText, 0.24)
        }
    }
    contentItem: PlainText {
        text: root.title
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.primaryText
    }
}
