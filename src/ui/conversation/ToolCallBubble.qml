import QtQuick
import Corvane.Ui.Effects

// A tool the agent called: its name over the command or argument it gave.
Item {
    id: root

    required property string toolName
    required property string command
    required property real columnWidth

    implicitHeight: box.height
    Accessible.role: Accessible.Paragraph
    Accessible.name: toolName + " " + command

    Rectangle {
        id: box

        x: (root.width - root.columnWidth) / 2
        width: root.columnWidth
        height: column.height + 16
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.04)
        border.width: 1
        border.color: Theme.glassStroke

        Column {
            id: column

            x: 12
            y: 8
            width: box.width - 24
            spacing: 4

            Text {
                width: parent.width
                text: root.toolName
                color: Theme.secondaryText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            Text {
                visible: root.command.length > 0
                width: parent.width
                text: root.command
                color: Theme.primaryText
                font.pixelSize: 12
                font.family: "monospace"
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 4
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
    }
}
