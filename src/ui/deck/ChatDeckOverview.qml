import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// The chat deck: every chat of the window as a card under a search row and a row of folder pills,
// over the whole window. A click beside the cards or Escape (after closing an open search) asks to
// dismiss it; the window's shell decides. Cards and headers fade in and out with `isOpen`.
Item {
    id: root

    required property ChatDeckOverviewViewModel controller
    // Frames are reported in this item's space (the scene when null).
    property Item coordinateSpace: null

    readonly property bool reduceMotion: MotionPreferences.reduceMotion
    readonly property real contentWidth: ChatDeckViews.contentWidth(root.width)
    property string menuItemId

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("All chats")
    Component.onCompleted: root.controller.appear()
    Component.onDestruction: root.controller.disappear()

    ChatDeckEscapeMonitor {
        enabled: !contextMenu.visible && !renameDialog.visible && !filterRow.isChoosingFolder
        onEscapePressed: root.controller.handleEscape()
    }
    MouseArea {
        objectName: "deckBackground"
        anchors.fill: parent
        Accessible.ignored: true
        onClicked: root.controller.dismiss()
    }
    ColumnLayout {
        x: (root.width - root.contentWidth) / 2
        width: root.contentWidth
        height: root.height - 26
        spacing: 14

        Item {
            Layout.preferredHeight: 62
        }
        ChatDeckHeaderEntrance {
            Layout.fillWidth: true
            isOpen: root.controller.isOpen
            openDelay: 30

            ChatDeckSearchRow {
                width: parent.width
                controller: root.controller
            }
        }
        ChatDeckHeaderEntrance {
            Layout.fillWidth: true
            isOpen: root.controller.isOpen
            openDelay: 60

            ChatDeckFilterRow {
                id: filterRow

                width: parent.width
                controller: root.controller
            }
        }
        ChatDeckCardGrid {
            id: grid

            Layout.fillWidth: true
            Layout.fillHeight: true
            z: root.controller.isTransitioning ? 10 : 0
            controller: root.controller
            contentWidth: root.contentWidth
            coordinateSpace: root.coordinateSpace
            onContextMenuRequested: (itemId, position) => {
                root.menuItemId = itemId;
                const at = grid.mapToItem(root, position);
                if (root.controller.renameInitialTitle(itemId).length > 0)
                    contextMenu.popup(root, at.x, at.y);
            }
        }
    }
    ChatContextMenu {
        id: contextMenu

        onRenameRequested: renameDialog.ask(root.controller.renameInitialTitle(root.menuItemId))
    }
    RenameChatDialog {
        id: renameDialog

        objectName: "renameChatDialog"
        onRenameChosen: title => root.controller.renameChat(root.menuItemId, title)
    }
}
