import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// "Final message" centred between two hairlines, where the run turns to its closing answer.
Item {
    id: root

    implicitHeight: label.implicitHeight

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: (root.width - label.implicitWidth - 20) / 2
        height: 1
        color: TimelineStyle.faded(Theme.secondaryText, 0.24)
    }
    Text {
        id: label

        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Final message")
        font.pixelSize: TimelineStyle.subheadlineSize
        font.weight: Font.Medium
        color: Theme.secondaryText
    }
    Rectangle {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: (root.width - label.implicitWidth - 20) / 2
        height: 1
        color: TimelineStyle.faded(Theme.secondaryText, 0.24)
    }
}
