import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Shell

// The docked sidebar's width grip: an invisible 12-point strip with a small capsule that shows
// while it is hovered or dragged. Dragging right widens the sidebar.
Item {
    id: root

    required property MainShellState shellState

    width: 12
    Accessible.role: Accessible.Separator
    Accessible.name: qsTr("Resize sidebar")

    Rectangle {
        anchors.centerIn: parent
        width: 3
        height: 38
        radius: 1.5
        color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.45)
        opacity: root.shellState.isHoveringChatSidebarResizer || root.shellState.isChatSidebarDragging ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
        }
    }

    MouseArea {
        id: area

        property real pressX: 0

        objectName: "chatSidebarResizerArea"
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.SizeHorCursor
        onContainsMouseChanged: root.shellState.isHoveringChatSidebarResizer = containsMouse
        onPressed: mouse => pressX = root.mapToGlobal(mouse.x, 0).x
        onPositionChanged: mouse => {
            if (pressed)
                root.shellState.dragChatSidebarResizer(root.mapToGlobal(mouse.x, 0).x - pressX);
        }
        onReleased: root.shellState.endChatSidebarResizerDrag()
        onCanceled: root.shellState.endChatSidebarResizerDrag()
    }
}
