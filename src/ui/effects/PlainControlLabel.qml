import QtQuick
import QtQuick.Templates as T

// The label of a button or menu item whose text comes from outside, in the place of the style's own
// label (which guesses rich text): the control's text in its font and text colour, as plain text.
// contentItem: PlainControlLabel { control: someButton }
PlainText {
    id: root

    required property T.AbstractButton control
    readonly property T.MenuItem menuItem: root.control as T.MenuItem
    readonly property real indicatorPadding: root.menuItem && root.menuItem.checkable && root.menuItem.indicator
        ? root.menuItem.indicator.width + root.menuItem.spacing : 0

    leftPadding: root.control.mirrored ? 0 : root.indicatorPadding
    rightPadding: root.control.mirrored ? root.indicatorPadding : 0
    text: root.control.text
    font: root.control.font
    color: !root.menuItem ? root.control.palette.buttonText
        : root.menuItem.down || root.menuItem.highlighted ? root.control.palette.highlightedText : root.control.palette.text
    horizontalAlignment: root.menuItem ? Text.AlignLeft : Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
}
