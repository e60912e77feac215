import QtQuick
import Corvane.Ui.Effects

// A permission the agent asked for in this conversation: the command, and whether it was answered.
// The answer itself is given in the prompt that takes the composer's place.
Item {
    id: root

    required property string command
    required property bool resolved
    required property real columnWidth

    implicitHeight: box.height
    Accessible.role: Accessible.Paragraph
    Accessible.name: title.text + " " + command

    Rectangle {
        id: box

        x: (root.width - root.columnWidth) / 2
        width: root.columnWidth
        height: column.height + 16
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: root.resolved ? Theme.glassStroke : Theme.accent

        Column {
            id: column

            x: 12
            y: 8
            width: box.width - 24
            spacing: 4

            Text {
                id: title

                width: parent.width
                text: root.resolved ? qsTr("Permission answered") : qsTr("Waiting for your permission")
                color: Theme.secondaryText
                font.pixelSize: 12
                font.weight: Font.DemiBold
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
                maximumLineCount: 3
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
    }
}
