import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// The context menu of a chat's card, opened where the pointer is: "Rename Chat…".
Menu {
    id: root

    signal renameRequested()

    palette.window: "#2c2c30"
    palette.windowText: Theme.primaryText
    palette.light: "#3a3a40"
    palette.mid: "#3a3a40"

    // A rounded card of the window's dark glass colours, not the style's square box.
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 32
        radius: 8
        color: "#2c2c30"
        border.width: 1
        border.color: Theme.glassStroke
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
