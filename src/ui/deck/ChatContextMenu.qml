import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Deck

// The context menu of a chat's card, at the pointer: "Rename Chat…".
Menu {
    id: root

    signal renameRequested()

    // Opens the menu where the pointer is.
    function show() {
        root.popup();
    }

    MenuItem {
        objectName: "renameChatMenuItem"
        text: qsTr("Rename Chat…")
        icon.source: ChatDeckViews.symbol("pencil")
        icon.width: 14
        icon.height: 14
        onTriggered: root.renameRequested()
    }
}
