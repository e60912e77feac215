import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Conversation

// The notice of a background task or subagent that finished: who, how it ended, and its summary.
Item {
    id: root

    required property var taskNotification
    required property real columnWidth

    implicitHeight: column.height
    Accessible.role: Accessible.Paragraph
    Accessible.name: heading.text

    Column {
        id: column

        x: (root.width - root.columnWidth) / 2 + 12
        width: root.columnWidth - 12
        spacing: 2

        Text {
            id: heading

            width: parent.width
            text: BubbleText.taskNotificationLine(root.taskNotification)
            color: Theme.secondaryText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Text {
            width: parent.width
            text: root.taskNotification.summary ?? ""
            color: Theme.tertiaryText
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
}
