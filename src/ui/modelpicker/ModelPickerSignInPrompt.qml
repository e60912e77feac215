import QtQuick
import QtQuick.Templates as T
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// What a provider source without models offers: its prompt ("Add a Kimi Code API key", ...) with a
// chevron, as a capsule-shaped button across the section.
T.AbstractButton {
    id: root

    implicitHeight: 38
    leftPadding: 8
    rightPadding: 8
    Accessible.role: Accessible.Button
    Accessible.name: text

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    background: Rectangle {
        radius: height / 2
        color: root.down ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
    }
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 6

            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                color: Theme.primaryText
                font.pixelSize: 12
                font.weight: Font.Medium
            }
            ModelPickerChevron {
                anchors.verticalCenter: parent.verticalCenter
                direction: "right"
                size: 8
                lineWidth: 1.5
                color: Theme.primaryText
            }
        }
    }
}
