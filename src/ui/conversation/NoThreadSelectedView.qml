import QtQuick
import Corvane.Ui.Effects

// What the main column shows while no chat is selected or being composed.
Item {
    Accessible.role: Accessible.StaticText
    Accessible.name: title.text

    Column {
        anchors.centerIn: parent
        spacing: 8

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "💬"
            color: Theme.tertiaryText
            font.pixelSize: 40
        }
        Text {
            id: title

            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("No Thread Selected")
            color: Theme.primaryText
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Pick a thread from the sidebar or create a new one.")
            color: Theme.secondaryText
            font.pixelSize: 13
        }
    }
}
