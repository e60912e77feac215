pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Conversation

// Text of any length, selectable, laid out in pieces of a few kilobytes: while an answer streams
// only its last piece is laid out again.
Column {
    id: root

    property string text
    property color color: Theme.primaryText
    property real pixelSize: 14
    property bool monospace: false

    // Holds the application's font, for the pieces that are not monospaced.
    Text {
        id: defaultFont

        visible: false
    }

    Repeater {
        model: TextChunkModel {
            text: root.text
        }

        TextEdit {
            required property string piece

            width: root.width
            text: piece
            readOnly: true
            selectByMouse: true
            activeFocusOnPress: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            color: root.color
            selectionColor: Theme.accent
            font.pixelSize: root.pixelSize
            font.family: root.monospace ? "monospace" : defaultFont.font.family
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
