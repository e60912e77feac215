pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Shell

// The docked list of chats along the window's leading edge: the project folders with their
// threads, in the view model's order, each primary thread followed by its subagents. Choosing a
// thread selects it. `folders` is the view model's SidebarFolderModel.
Item {
    id: root

    property SidebarFolderModel folders
    signal threadChosen(string threadID)

    Accessible.role: Accessible.List
    Accessible.name: qsTr("Recent chats")

    GlassSurface {
        anchors.fill: parent
        radius: 22
    }

    ListView {
        id: folderList

        objectName: "sidebarFolderList"
        anchors.fill: parent
        anchors.margins: 10
        clip: true
        model: root.folders
        spacing: 14
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        delegate: Column {
            id: folder

            required property string title
            required property SidebarThreadModel threads

            width: folderList.width
            spacing: 2

            Text {
                width: parent.width
                leftPadding: 8
                bottomPadding: 4
                text: folder.title
                color: Theme.tertiaryText
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 0.4
                elide: Text.ElideRight
                textFormat: Text.PlainText
                Accessible.role: Accessible.Heading
            }

            Repeater {
                model: folder.threads

                SidebarThreadRow {
                    width: folder.width
                    onChosen: threadID => root.threadChosen(threadID)
                }
            }
        }
    }
}
