import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// What the grid shows without cards: a spinner while the chats load, else a symbol and a line
// (no match for the query, or no chats at all).
ColumnLayout {
    id: root

    required property bool isRefreshing
    required property bool hasQuery
    required property string text

    spacing: 8

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 20
        Layout.preferredHeight: 20
        visible: root.isRefreshing
        running: visible
    }
    ChatDeckIcon {
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 26
        Layout.preferredHeight: 26
        visible: !root.isRefreshing
        source: ChatDeckViews.symbol(root.hasQuery ? "magnifyingglass" : "bubble.left.and.bubble.right")
        color: Theme.secondaryText
    }
    PlainText {
        objectName: "deckEmptyStateText"
        Layout.alignment: Qt.AlignHCenter
        // A note on hidden chats is a sentence or two: it wraps within a readable measure.
        Layout.maximumWidth: 420
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: root.text
        font.pixelSize: 13
        font.weight: Font.Medium
        color: Theme.secondaryText
    }
}
