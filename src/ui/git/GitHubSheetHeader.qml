import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Git

// "GitHub" over the repository folder's name, with reload and close.
Item {
    id: root

    required property GitHubSheetModel sheet

    implicitHeight: 30 + 28

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            source: ImageResources.composerGitHubIcon
            sourceSize.width: 60
            sourceSize.height: 60
            fillMode: Image.PreserveAspectFit
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            PlainText {
                text: qsTr("GitHub")
                color: Theme.primaryText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            PlainText {
                objectName: "repositoryName"
                width: Math.min(implicitWidth, root.width - 200)
                text: root.sheet.hasRepository ? root.sheet.repositoryDisplayName : qsTr("No repository")
                color: Theme.secondaryText
                font.pixelSize: 11
                elide: Text.ElideMiddle
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        GitIconButton {
            objectName: "reloadGitStatusButton"
            symbol: "arrow.clockwise"
            symbolSize: 12
            weight: 1.15
            tooltip: qsTr("Reload Git status")
            enabled: !root.sheet.isLoadingGitData && !root.sheet.isBusy
            onClicked: root.sheet.reload()
        }
        GitIconButton {
            objectName: "headerCloseButton"
            symbol: "xmark"
            symbolSize: 13
            weight: 1.15
            tooltip: qsTr("Close")
            onClicked: root.sheet.close()
        }
    }
}
