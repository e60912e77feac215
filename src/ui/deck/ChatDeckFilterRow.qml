pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import QtQuick.Window
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// The deck's second header row: the folder pills ("All" first) in a strip that scrolls sideways,
// "Add folder", and the jumps to Usage and Settings.
RowLayout {
    id: root

    required property ChatDeckOverviewController controller

    readonly property bool reduceMotion: MotionPreferences.reduceMotion

    spacing: 8

    ListView {
        id: strip

        objectName: "deckFolderStrip"
        Layout.fillWidth: true
        Layout.maximumWidth: contentWidth
        Layout.preferredHeight: 32
        orientation: ListView.Horizontal
        spacing: 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.controller.folderFilters
        header: Item {
            width: all.width + 6
            height: 32

            ChatDeckFolderPill {
                id: all

                objectName: "deckAllFoldersPill"
                y: 2
                title: qsTr("All")
                isSelected: root.controller.isAllFoldersSelected
                onClicked: root.controller.selectAllFolders()
            }
        }
        delegate: ChatDeckFolderPill {
            required property string filterId
            required property string title
            required property bool isSelected

            y: 2
            onClicked: root.controller.selectFolder(filterId)
        }
        add: Transition {
            enabled: !root.reduceMotion
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 320; easing.type: Easing.OutCubic }
        }
        displaced: Transition {
            enabled: !root.reduceMotion
            NumberAnimation { property: "x"; duration: 320; easing.type: Easing.OutCubic }
        }
    }
    ChatDeckIconButton {
        objectName: "deckAddFolderButton"
        systemImage: "plus"
        helpText: qsTr("Add folder")
        diameter: 28
        onClicked: chooser.open()
    }
    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 12
    }
    ChatDeckIconButton {
        systemImage: "chart.bar"
        helpText: qsTr("Usage")
        diameter: 28
        onClicked: root.controller.openSection(ChatDeckOverviewController.Usage)
    }
    ChatDeckIconButton {
        systemImage: "gearshape"
        helpText: qsTr("Settings")
        diameter: 28
        onClicked: root.controller.openSection(ChatDeckOverviewController.Settings)
    }
    FolderDialog {
        id: chooser

        title: qsTr("Select a folder to add to the Threads sidebar")
        acceptLabel: qsTr("Add Project")
        parentWindow: root.Window.window
        onAccepted: root.controller.addFolder(chooser.selectedFolder)
    }
}
