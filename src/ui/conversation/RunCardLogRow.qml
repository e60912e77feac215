import QtQuick
import Corvane.Ui.Effects

// One step of a run's log on its card: a command, a line of its output, a milestone or a note.
Item {
    id: root

    required property string kind
    required property string text
    readonly property bool isCode: kind === "command" || kind === "stdout" || kind === "stderr"

    implicitHeight: line.implicitHeight

    // Holds the application's font, for the steps that are not code.
    Text {
        id: defaultFont

        visible: false
    }

    Text {
        id: line

        width: root.width
        text: root.kind === "command" ? "$ " + root.text : root.text
        color: root.kind === "stderr" ? Theme.destructive : (root.kind === "command" ? Theme.primaryText : Theme.secondaryText)
        font.pixelSize: 12
        font.family: root.isCode ? "monospace" : defaultFont.font.family
        wrapMode: Text.WrapAnywhere
        maximumLineCount: 2
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
}
