import QtQuick
import QtQuick.Layouts
import Corvane.ViewModel
import Corvane.Ui.Terminal

// The terminal dock along the bottom of the chat area: one interactive login shell for the chat's
// project folder, a header with the folder and the shell's name, a handle on the top edge that
// resizes the panel, "Restart" once the shell has ended, and a close button. The window owns the
// panel's height (it follows panelHeightEdited), whether the dock is shown and the dock's terminal
// (its open terminals make one for each). Hidden, the dock keeps its shell running and its screen as
// it was; dropped, it ends the shell's process group.
Item {
    id: root

    // The shell, its project folder and what the header says of them.
    required property DockTerminalViewModel terminal
    property real panelHeight: 220
    property bool shown: true
    // The screen, for the window's tests.
    readonly property TerminalScreen screen: screenItem

    signal closeRequested
    signal panelHeightEdited(real height)

    visible: root.shown
    implicitHeight: root.panelHeight + 10

    // The shell starts the first time the dock shows; each time it shows the terminal takes the
    // keyboard.
    onShownChanged: {
        if (root.shown)
            root.terminal.startIfNeeded();
    }
    Component.onCompleted: {
        if (root.shown)
            root.terminal.startIfNeeded();
    }

    TerminalDockPanel {
        id: panel

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        height: root.panelHeight

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            TerminalDockResizeHandle {
                Layout.fillWidth: true
                panelHeight: root.panelHeight
                onPanelHeightEdited: height => root.panelHeightEdited(height)
            }

            TerminalDockHeader {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 10
                Layout.bottomMargin: 6
                terminal: root.terminal
                onCloseRequested: root.closeRequested()
            }

            TerminalScreen {
                id: screenItem

                objectName: "terminalScreen"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 14
                Layout.rightMargin: 6
                Layout.bottomMargin: root.terminal.hasStatusMessage ? 4 : 10
                model: root.terminal
                Accessible.role: Accessible.EditableText
                Accessible.name: qsTr("Terminal")
            }

            Text {
                objectName: "terminalStatusMessage"
                visible: root.terminal.hasStatusMessage
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 10
                textFormat: Text.PlainText
                text: root.terminal.statusMessage
                color: Qt.rgba(1, 1, 1, 0.45)
                font.family: "monospace"
                font.pixelSize: 11
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
