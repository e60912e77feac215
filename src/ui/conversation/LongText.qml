pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Conversation

// Text of any length, selectable, laid out in pieces of a few kilobytes: while an answer streams
// only its last piece is laid out again, and inside a scrolling list only the pieces near its
// viewport are drawn, so a frame costs the same however long the text is. The text is kept in the
// piece model, outside the script engine: a long text written to a script property is counted
// against the engine's heap each time it changes, and a streamed answer then sets off a garbage
// collection every few updates.
Column {
    id: root

    property alias text: pieces.text
    property color color: Theme.primaryText
    property real pixelSize: 14
    property bool monospace: false
    // The scrolling list the text sits in (found at creation); null: every piece is drawn.
    property Flickable viewport: null

    // Moves with the viewport's scroll position and sizes, so the pieces look again whether they
    // are near it.
    readonly property real viewportPosition: viewport ? viewport.contentY - viewport.originY + viewport.contentHeight
        + viewport.height : 0

    // Whether the piece lies within a viewport's height of the viewport. A binding passes the
    // positions that move the piece against the viewport (`moved`), so it is evaluated again.
    function isNearViewport(piece: Item, moved: real): bool {
        const area = root.viewport;
        if (!area || area.height <= 0 || !Number.isFinite(moved))
            return true;
        const top = piece.mapToItem(area, 0, 0).y;
        return top + piece.height >= -area.height && top <= 2 * area.height;
    }

    Component.onCompleted: {
        for (let item = root.parent; item; item = item.parent) {
            if (item instanceof Flickable) {
                root.viewport = item as Flickable;
                return;
            }
        }
    }

    // Holds the application's font, for the pieces that are not monospaced.
    PlainText {
        id: defaultFont

        visible: false
    }

    Repeater {
        model: TextChunkModel {
            id: pieces
        }

        // The slot keeps the piece's height in the column while the piece is not drawn.
        Item {
            id: slot

            required property string piece

            width: root.width
            height: pieceText.height

            TextEdit {
                id: pieceText

                visible: root.isNearViewport(slot, root.viewportPosition + slot.y)
                width: root.width
                text: slot.piece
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
}
