pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.WebTranscript

// The card about a subagent whose chip the pointer is over: its name in its colour, its type, its
// model and what it was asked to do. It takes no pointer events.
Rectangle {
    id: root

    required property subagentHoverPayload payload

    implicitWidth: 220
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Qt.rgba(0.13, 0.13, 0.15, 0.96)
    border.color: Qt.rgba(1, 1, 1, 0.12)
    enabled: false
    Accessible.role: Accessible.ToolTip
    Accessible.name: root.payload.nickname

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 12
        spacing: 4

        RowLayout {
            spacing: 6

            Rectangle {
                width: 8
                height: 8
                radius: 4
                color: root.payload.colorHex
            }
            PlainText {
                Layout.fillWidth: true
                text: root.payload.nickname
                color: root.payload.colorHex
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
        PlainText {
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.payload.agentType ?? ""
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        PlainText {
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.payload.modelDisplayName ?? ""
            color: Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        PlainText {
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.payload.agentDescription ?? ""
            color: Qt.rgba(1, 1, 1, 0.85)
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }
}
