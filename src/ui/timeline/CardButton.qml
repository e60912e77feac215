import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// A bordered button of a card: glass with a fine outline, or filled with the accent colour when
// `prominent`; outlined in the accent while the keyboard's focus is on it, faded while disabled.
Button {
    id: root

    property bool prominent: false

    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    font.pixelSize: TimelineStyle.subheadlineSize
    font.weight: Font.Medium
    // A button that cannot act now is drawn faded.
    opacity: enabled ? 1 : 0.45

    contentItem: PlainText {
        text: root.text
        font: root.font
        color: root.prominent ? "white" : Theme.primaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 28
        radius: 7
        color: root.prominent ? (root.down ? Qt.darker(Theme.accent, 1.15) : Theme.accent)
            : (root.down ? Theme.selectionFill : root.hovered ? Theme.hoverFill : Theme.glassFill)
        // The keyboard's focus, reached with Tab, shows as an outline.
        border.width: root.visualFocus ? 2 : (root.prominent ? 0 : 1)
        border.color: root.visualFocus ? (root.prominent ? "white" : Theme.accent) : Theme.glassStroke
    }
}
