import QtQuick
import Corvane.Ui.Effects

// A folder pill of the deck's filter strip: the folder's title on a capsule that fills in when
// the pill is selected and faintly on hover.
ScaleOnPressButton {
    id: root

    required property string title
    required property bool isSelected

    pressedScale: 0.97
    pressedOpacity: 0.72
    duration: 0.09
    hoverEnabled: true
    implicitHeight: 28
    leftPadding: 11
    rightPadding: 11
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.checkable: true
    Accessible.checked: root.isSelected

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b,
                       root.isSelected ? 0.11 : root.hovered ? 0.06 : 0)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, root.isSelected ? 0.2 : root.hovered ? 0.1 : 0)
        Behavior on color {
            ColorAnimation { duration: 100; easing.type: Easing.OutQuad }
        }
    }
    contentItem: PlainText {
        text: root.title
        font.pixelSize: 11
        font.weight: root.isSelected ? Font.DemiBold : Font.Medium
        color: root.isSelected ? Theme.primaryText : Theme.secondaryText
        elide: Text.ElideRight
        maximumLineCount: 1
        verticalAlignment: Text.AlignVCenter
    }
}
