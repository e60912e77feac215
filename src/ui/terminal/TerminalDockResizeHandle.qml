import QtQuick
import Corvane.Ui.Terminal

// The grip on the dock's top edge. A drag sets the panel's height from the height it had when the
// drag began and the drag's whole translation in screen coordinates (the panel grows as the pointer
// goes up); a press alone pulls a height outside the bounds to the nearest one.
Item {
    id: root

    required property real panelHeight

    signal panelHeightEdited(real height)

    implicitHeight: 7 + 4 + 3

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 7
        width: 36
        height: 4
        radius: 2
        color: Qt.rgba(1, 1, 1, 0.18)
    }

    MouseArea {
        id: drag

        // The panel's height when the drag began; below 0 while no drag runs.
        property real startHeight: -1
        property real startY: 0

        objectName: "terminalResizeHandle"
        anchors.fill: parent
        cursorShape: Qt.SizeVerCursor
        preventStealing: true
        onPressed: mouse => {
            drag.startHeight = root.panelHeight;
            drag.startY = drag.mapToGlobal(mouse.x, mouse.y).y;
            root.panelHeightEdited(TerminalDockGeometry.resizedPanelHeight(drag.startHeight, 0));
        }
        onPositionChanged: mouse => {
            if (drag.startHeight < 0)
                return;
            const translation = drag.mapToGlobal(mouse.x, mouse.y).y - drag.startY;
            root.panelHeightEdited(TerminalDockGeometry.resizedPanelHeight(drag.startHeight, translation));
        }
        onReleased: drag.startHeight = -1
        onCanceled: drag.startHeight = -1
    }
}
