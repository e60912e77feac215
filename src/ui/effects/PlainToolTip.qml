import QtQuick
import QtQuick.Controls

// A tool tip over text from outside: the style's tool tip (also the attached ToolTip.text) guesses
// rich text from its content, this one draws the text as plain text. A child of the item it explains:
// PlainToolTip { visible: hover.hovered; delay: 600; text: root.path }
ToolTip {
    id: root

    contentItem: PlainText {
        text: root.text
        font: root.font
        wrapMode: Text.Wrap
        color: root.palette.toolTipText
    }
}
