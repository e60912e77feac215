import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Shell

// One thread of the docked list: its title, how long ago it was last active, and marks for a
// running thread and for an answer not yet seen. Subagent threads sit indented under their parent.
Item {
    id: root

    required property string threadId
    required property string title
    required property var lastMessageAt
    // The window's now (AppViewModel.now()), that the age counts to.
    property date now
    required property int depth
    required property bool isSelected
    required property bool isRunning
    required property bool isUnseen
    signal chosen(string threadID)

    implicitHeight: 34
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    Accessible.selected: isSelected

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: root.isSelected ? Theme.selectionFill : (hover.hovered ? Theme.hoverFill : "transparent")
    }

    Rectangle {
        id: mark

        anchors.verticalCenter: parent.verticalCenter
        x: 8 + 14 * root.depth
        width: 6
        height: 6
        radius: 3
        visible: root.isRunning || root.isUnseen
        color: root.isRunning ? Theme.systemCyan : Theme.accent
    }

    PlainText {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 20 + 14 * root.depth
        anchors.right: age.left
        anchors.rightMargin: 8
        text: root.title
        color: root.depth > 0 ? Theme.secondaryText : Theme.primaryText
        font.pixelSize: 13
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    PlainText {
        id: age

        objectName: "sidebarThreadAge"
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 10
        text: RelativeAge.since(root.lastMessageAt, root.now)
        color: Theme.tertiaryText
        font.pixelSize: 11
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: root.chosen(root.threadId)
    }
}
