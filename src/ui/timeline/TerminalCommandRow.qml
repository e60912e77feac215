pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// The shell commands of a run folded into one row: a terminal symbol, the title and a chevron; open,
// each command under "Command <n>" as "$ <command>" in monospace, selectable, scrolling sideways.
// The owner keeps the open state; a click only reports the toggle.
Column {
    id: root

    required property string rowId
    required property string text
    required property var terminalCommands
    required property bool isOpen

    signal toggled(string rowId)

    spacing: 6

    Row {
        id: header

        spacing: 8

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 12
            name: "terminal"
            color: Theme.secondaryText
        }
        TimelineLabel {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - 40)
            text: root.text
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            name: root.isOpen ? "chevron.down" : "chevron.right"
            color: Theme.secondaryText
        }

        Accessible.role: Accessible.Button
        Accessible.name: root.text + ", " + (root.isOpen ? qsTr("expanded") : qsTr("collapsed"))
        Accessible.description: root.isOpen ? qsTr("Collapses the command") : qsTr("Shows the full command")
        Accessible.onPressAction: root.toggled(root.rowId)

        TapHandler {
            onTapped: root.toggled(root.rowId)
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }
    Repeater {
        model: root.isOpen ? root.terminalCommands : []

        Column {
            id: command

            required property string modelData
            required property int index

            x: 22
            width: root.width - 22
            spacing: 2

            PlainText {
                text: qsTr("Command %1").arg(command.index + 1)
                font.pixelSize: TimelineStyle.captionSize
                color: Theme.tertiaryText
            }
            Flickable {
                width: command.width
                height: line.implicitHeight
                contentWidth: line.implicitWidth
                contentHeight: line.implicitHeight
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                TextEdit {
                    id: line

                    readOnly: true
                    selectByMouse: true
                    text: "$ " + command.modelData
                    textFormat: TextEdit.PlainText
                    font.family: "monospace"
                    font.pixelSize: TimelineStyle.captionSize
                    color: Theme.primaryText
                }
            }
        }
    }
}
