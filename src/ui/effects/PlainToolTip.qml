import QtQuick
import QtQuick.Controls
import Corvane.Ui.Effects

// A tool tip over text from outside: the style's tool tip (also the attached ToolTip.text) guesses
// rich text from its content, this one draws the text as plain text. A child of the item it explains:
// PlainToolTip { visible: hover.hovered; delay: 600; text: root.path }. It shows while its visible
// binding holds and never closes by itself (a close would end the binding), except when the item it
// explains is hidden or leaves its window: then a shown tip goes and one still in its delay does not
// open.
ToolTip {
    id: root

    closePolicy: Popup.NoAutoClose

    PopupOwnerWatch {
        popup: root
        item: root.parent
    }

    contentItem: PlainText {
        text: root.text
        font: root.font
        wrapMode: Text.Wrap
        color: root.palette.toolTipText
    }
}
