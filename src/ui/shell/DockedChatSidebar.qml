pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Shell

// The docked list of chats along the window's leading edge: the project folders with their
// threads, in the view model's order, each primary thread followed by its subagents. Choosing a
// thread selects it; the button at the bottom asks for a folder to add, and above it the window's
// status line tells what the window last did ("Added project ...", "Loading thread..."). `folders`
// is the view model's SidebarFolderModel.
Item {
    id: root

    property SidebarFolderModel folders
    property string statusText
    // The window's now (AppViewModel.now()), that the rows' ages count to; no ages without it.
    property date now
    signal threadChosen(string threadID)
    signal addProjectRequested

    Accessible.role: Accessible.List
    Accessible.name: qsTr("Recent chats")

    GlassSurface {
        anchors.fill: parent
        radius: 22
    }

    ListView {
        id: folderList

        objectName: "sidebarFolderList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: statusLine.top
        anchors.margins: 10
        clip: true
        model: root.folders
        spacing: 14
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        // The list shows no current folder. Were its unseen highlight to follow it, folders
        // arriving above the first one (a first start lists the history in steps) would have it
        // glide down past all of them at the highlight's speed, the window redrawn at every frame
        // of the glide: tens of seconds over a large history.
        highlightFollowsCurrentItem: false
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        delegate: Column {
            id: folder

            required property string title
            required property SidebarThreadModel threads

            width: folderList.width
            spacing: 2

            PlainText {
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
                Accessible.role: Accessible.Heading
            }

            Repeater {
                model: folder.threads

                SidebarThreadRow {
                    width: folder.width
                    now: root.now
                    onChosen: threadID => root.threadChosen(threadID)
                }
            }
        }
    }

    PlainText {
        id: statusLine

        objectName: "windowStatusLine"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: addProjectButton.top
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        height: text.length > 0 ? implicitHeight : 0
        text: root.statusText
        color: Theme.tertiaryText
        font.pixelSize: 11
        elide: Text.ElideMiddle
        maximumLineCount: 1
        Accessible.role: Accessible.StatusBar
    }

    ItemDelegate {
        id: addProjectButton

        objectName: "addProjectButton"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        height: 34
        text: qsTr("Add Project")
        Accessible.name: qsTr("Add a project folder to the sidebar")
        onClicked: root.addProjectRequested()

        contentItem: PlainText {
            leftPadding: 8
            text: "+  " + addProjectButton.text
            color: addProjectButton.hovered ? Theme.primaryText : Theme.secondaryText
            font.pixelSize: 13
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 10
            color: addProjectButton.hovered ? Theme.hoverFill : "transparent"
        }
    }
}
