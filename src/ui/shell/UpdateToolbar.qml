import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Shell

// The small toolbar at the top right: the "Update" button, shown while an update is available.
Row {
    id: root

    required property MainShellState shellState
    signal updateRequested

    spacing: 8
    height: 38

    ScaleOnPressButton {
        objectName: "updateButton"
        anchors.verticalCenter: parent.verticalCenter
        pressedScale: 0.97
        pressedOpacity: 0.72
        duration: 0.09
        leftPadding: 13
        rightPadding: 13
        topPadding: 6
        bottomPadding: 6
        text: qsTr("Update")
        Accessible.name: text
        Accessible.description: root.shellState.updateButtonHelp
        onClicked: root.updateRequested()

        contentItem: Text {
            text: qsTr("Update")
            color: "white"
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        background: Rectangle {
            radius: height / 2
            color: Theme.systemBlue
        }
    }
}
