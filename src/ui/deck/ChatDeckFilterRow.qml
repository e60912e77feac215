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

    required property ChatDeckOverviewViewModel controller

    readonly property bool reduceMotion: MotionPreferences.reduceMotion
    // The folder chooser is open: Escape is the chooser's.
    readonly property bool isChoosingFolder: chooser.visible

    spacing: 8

    // A pill at an end of the strip beyond which more pills lie fades out there, so that none is
    // drawn cut by the strip's edge.
    function pillOpacity(x: real, width: real): real {
        const minX = x - strip.contentX;
        return ChatDeckViews.stripPillOpacity(minX, minX + width, strip.width, strip.contentX > 0.5,
                                              strip.contentX + strip.width < strip.contentWidth - 0.5);
    }

    Flickable {
        id: strip

        objectName: "deckFolderStrip"
        // As wide as its pills while there is room; it scrolls sideways when there is not.
        Layout.fillWidth: true
        Layout.minimumWidth: 60
        Layout.preferredWidth: pills.implicitWidth
        Layout.maximumWidth: pills.implicitWidth
        Layout.preferredHeight: 32
        contentWidth: pills.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: pills

            y: 2
            spacing: 6

            ChatDeckFolderPill {
                objectName: "deckAllFoldersPill"
                opacity: root.pillOpacity(x, width)
                title: qsTr("All")
                isSelected: root.controller.isAllFoldersSelected
                onClicked: root.controller.selectAllFolders()
            }
            Repeater {
                model: root.controller.folderFilters

                ChatDeckFolderPill {
                    required property string filterId

                    opacity: root.pillOpacity(x, width)
                    onClicked: root.controller.selectFolder(filterId)
                }
            }
            move: Transition {
                enabled: !root.reduceMotion
                NumberAnimation { property: "x"; duration: 320; easing.type: Easing.OutCubic }
            }
        }
    }
    ChatDeckIconButton {
        objectName: "deckAddFolderButton"
        systemImage: "plus"
        helpText: qsTr("Add folder")
        diameter: 28
        onClicked: {
            chooser.currentFolder = FolderDialogStart.folder();
            chooser.open();
        }
    }
    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 12
    }
    // Jumps to the window's other screens, where it has them.
    ChatDeckIconButton {
        objectName: "deckUsageButton"
        visible: root.controller.offersUsage
        systemImage: "chart.bar"
        helpText: qsTr("Usage")
        diameter: 28
        onClicked: root.controller.openSection(ChatDeckOverviewViewModel.Usage)
    }
    ChatDeckIconButton {
        objectName: "deckSettingsButton"
        visible: root.controller.offersSettings
        systemImage: "gearshape"
        helpText: qsTr("Settings")
        diameter: 28
        onClicked: root.controller.openSection(ChatDeckOverviewViewModel.Settings)
    }
    // The folder chooser "Add folder" opens, where the last folder was chosen (else in the home
    // folder), with its path field shown.
    FolderDialog {
        id: chooser

        objectName: "deckFolderChooser"
        title: qsTr("Select a project folder to add to your chats")
        acceptLabel: qsTr("Add Project")
        parentWindow: root.Window.window
        onVisibleChanged: root.showsPathFieldSoon = chooser.visible
        onAccepted: {
            FolderDialogStart.remember(chooser.selectedFolder);
            root.controller.addFolder(chooser.selectedFolder);
        }
    }
    // The chooser's parts are made as it opens: its path field is shown once they are there.
    property bool showsPathFieldSoon: false
    Timer {
        interval: 16
        repeat: true
        running: root.showsPathFieldSoon
        onTriggered: root.showsPathFieldSoon = !FolderDialogStart.showPathField(root.Window.window)
    }
}
