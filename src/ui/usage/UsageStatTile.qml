import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects

// A figure with its caption and coloured dot on the glass panel; a new figure rolls over the old.
Item {
    id: root

    property string value
    property string label
    property color tint: Theme.accent

    implicitWidth: 128
    implicitHeight: Math.max(92, column.implicitHeight + 32)
    Accessible.role: Accessible.StaticText
    Accessible.name: root.label + ", " + root.value

    UsagePanelBackground {
        anchors.fill: parent
        cornerRadius: 28
    }
    ColumnLayout {
        id: column

        x: 18
        y: 16
        width: root.width - 36
        spacing: 8

        UsageRollingText {
            objectName: "tileValue"
            Layout.fillWidth: true
            text: root.value
            color: Theme.primaryText
            font.pixelSize: 25
            minimumScale: 0.72
        }
        RowLayout {
            spacing: 6

            Rectangle {
                implicitWidth: 7
                implicitHeight: 7
                radius: 3.5
                color: root.tint
            }
            PlainText {
                objectName: "tileLabel"
                text: root.label
                color: Theme.secondaryText
                font.pixelSize: 12
            }
        }
    }
}
