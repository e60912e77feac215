import QtQuick
import QtQuick.Layouts
import Corvane.ViewModel
import Corvane.Ui.Terminal

// The dock's header: a chevron, the working folder and the shell's name, "Restart" while no shell
// runs, and the close button.
RowLayout {
    id: root

    required property DockTerminalViewModel terminal

    signal closeRequested

    spacing: 8

    Text {
        text: "\u203A"
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pixelSize: 9
        font.bold: true
    }
    Text {
        objectName: "terminalHeaderSubtitle"
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        textFormat: Text.PlainText
        text: root.terminal.headerSubtitle
        color: Qt.rgba(1, 1, 1, 0.55)
        font.family: "monospace"
        font.pixelSize: 11
        font.weight: Font.Medium
        elide: Text.ElideMiddle
        maximumLineCount: 1
    }
    TerminalDockPillButton {
        objectName: "terminalRestartButton"
        visible: !root.terminal.isRunning
        title: qsTr("Restart")
        onClicked: root.terminal.restart()
    }
    TerminalDockCloseButton {
        objectName: "terminalCloseButton"
        onClicked: root.closeRequested()
    }
}
