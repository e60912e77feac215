import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Git

// The GitHub sheet in a folder that is no repository: why, and a button to create one there.
Item {
    id: root

    required property GitHubSheetModel sheet

    Column {
        width: parent.width
        spacing: 12

        PlainText {
            text: qsTr("This folder is not a Git repository")
            color: Theme.primaryText
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        TextEdit {
            objectName: "targetFolderPath"
            width: parent.width
            visible: root.sheet.targetFolderPath.length > 0
            readOnly: true
            selectByMouse: true
            text: root.sheet.targetFolderPath
            color: Theme.secondaryText
            font.pixelSize: 11
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
        }
        PlainText {
            width: parent.width
            visible: root.sheet.unavailableReason.length > 0
            text: root.sheet.unavailableReason
            color: Theme.secondaryText
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
        PlainText {
            width: parent.width
            text: qsTr("Create one to start tracking branches, commits and pushes from here.")
            color: Theme.secondaryText
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        GitTextButton {
            objectName: "initializeRepositoryButton"
            prominent: true
            text: qsTr("Initialize repository")
            symbol: "plus.circle"
            busy: root.sheet.isInitializingRepository
            enabled: root.sheet.canInitialize
            onClicked: root.sheet.initializeRepository()
        }
    }
}
