import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Conversation

// A message of plain text: the user's in a filled bubble at the trailing edge with the files it
// carried, the assistant's as text across the column, system and progress lines smaller and dimmer.
Item {
    id: root

    required property string messageId
    required property string messageRole
    required property string text
    required property var attachmentPaths
    required property real columnWidth
    readonly property bool isUser: messageRole === "user"
    readonly property bool isNote: messageRole === "system" || messageRole === "progress"

    implicitHeight: isUser ? bubble.height : body.height
    Accessible.role: Accessible.Paragraph
    Accessible.name: text

    Rectangle {
        id: bubble

        visible: root.isUser
        x: (root.width + root.columnWidth) / 2 - width
        width: Math.min(540, root.columnWidth, Math.max(measure.implicitWidth, files.implicitWidth) + 28)
        height: userColumn.height + 20
        radius: 18
        color: Qt.rgba(1, 1, 1, 0.1)
        border.width: 1
        border.color: Theme.glassStroke

        Column {
            id: userColumn

            x: 14
            y: 10
            width: bubble.width - 28
            spacing: 6

            LongText {
                width: parent.width
                text: root.isUser ? root.text : ""
            }
            Text {
                id: files

                visible: text.length > 0
                width: parent.width
                text: root.isUser ? BubbleText.attachmentLine(root.attachmentPaths) : ""
                color: Theme.secondaryText
                font.pixelSize: 12
                elide: Text.ElideMiddle
                textFormat: Text.PlainText
            }
        }

        // The width the text would take on one line, so a short message gets a small bubble.
        Text {
            id: measure

            visible: false
            text: root.isUser ? root.text.slice(0, 400) : ""
            font.pixelSize: 14
            textFormat: Text.PlainText
        }
    }

    LongText {
        id: body

        visible: !root.isUser
        x: (root.width - root.columnWidth) / 2
        width: root.columnWidth
        text: root.isUser ? "" : root.text
        color: root.isNote ? Theme.secondaryText : Theme.primaryText
        pixelSize: root.isNote ? 12 : 14
    }
}
