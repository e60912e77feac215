import QtQuick
import Corvane.Ui.Effects

// The one-line outcome of a tool call.
Item {
    id: root

    required property string summary
    required property real columnWidth

    implicitHeight: line.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: summary

    Text {
        id: line

        x: (root.width - root.columnWidth) / 2 + 12
        width: root.columnWidth - 12
        text: root.summary
        color: Theme.secondaryText
        font.pixelSize: 12
        elide: Text.ElideRight
        maximumLineCount: 2
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
}
