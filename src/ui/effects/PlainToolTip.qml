import QtQuick
import QtQuick.Controls

// A tool tip over text from outside: the style's tool tip (also the attached ToolTip.text) guesses
// rich text from its content, this one draws the text as plain text. A child of the item it explains:
// PlainToolTip { visible: hover.hovered; delay: 600; text: root.path }. It shows while its visible
// binding holds and never closes by itself (a close would end the binding).
ToolTip {
    id: root

    closePolicy: Popup.NoAutoClose
    contentItem: PlainText {
        text: root.text
        font: root.font
        wrapMode: Text.Wrap
        color: root.palette.toolTipText
    }
}
