import QtQuick
import Corvane.Ui.Effects

// The window's status line: what the window reports, wrapped onto up to eight lines, its whole text
// in a tool tip when even that is too short, and read whole by a screen reader. No height while
// there is nothing to report.
PlainText {
    id: root

    height: text.length > 0 ? implicitHeight : 0
    color: Theme.tertiaryText
    font.pixelSize: 11
    wrapMode: Text.Wrap
    elide: Text.ElideRight
    maximumLineCount: 8
    Accessible.role: Accessible.StatusBar

    HoverHandler {
        id: hover
    }
    PlainToolTip {
        visible: hover.hovered && root.truncated
        delay: 400
        text: root.text
    }
}
