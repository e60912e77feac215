import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Shell

// The diff panel's width grip: a 14-point strip, tinted with the accent while hovered, with a
// small capsule in its middle. Dragging left widens the panel.
Item {
    id: root

    required property MainShellState shellState

    width: 14
    Accessible.role: Accessible.Separator
    Accessible.name: qsTr("Resize changes panel")

    Rectangle {
        anchors.fill: parent
        color: root.shellState.isHoveringDiffResizer
            ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.26) : "transparent"
    }
    Rectangle {
        anchors.centerIn: parent
        width: 3
        height: 38
        radius: 1.5
        color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b,
            root.shellState.isHoveringDiffResizer ? 0.55 : 0.25)
    }

    MouseArea {
        property real pressX: 0

        objectName: "diffPanelResizerArea"
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.SizeHorCursor
        onContainsMouseChanged: root.shellState.isHoveringDiffResizer = containsMouse
        onPressed: mouse => pressX = root.mapToGlobal(mouse.x, 0).x
        onPositionChanged: mouse => {
            if (pressed)
                root.shellState.dragDiffPanelResizer(root.mapToGlobal(mouse.x, 0).x - pressX);
        }
        onReleased: root.shellState.endDiffPanelResizerDrag()
        onCanceled: root.shellState.endDiffPanelResizerDrag()
    }
}
