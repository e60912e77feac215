import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Git
import Corvane.ViewModel

// Works with the repository of the window's project without leaving it: shows the repository and
// branch, switches and creates branches, initialises a repository where there is none, and
// commits, then pushes or opens a pull request. Present it with GitSheetPopup.
Item {
    id: root

    required property GitPanelViewModel controller
    readonly property GitHubSheetModel sheet: sheetModel

    signal dismissRequested

    implicitWidth: 560
    implicitHeight: 520

    GitHubSheetModel {
        id: sheetModel

        controller: root.controller
        onDismissRequested: root.dismissRequested()
    }
    Component.onCompleted: sheetModel.appear()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        GitHubSheetHeader {
            Layout.fillWidth: true
            sheet: sheetModel
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separator
        }

        ScrollView {
            id: scroll

            objectName: "repositoryContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: sheetModel.hasRepository
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                x: 18
                y: 18
                width: scroll.availableWidth - 36
                spacing: 16

                GitBranchSection {
                    Layout.fillWidth: true
                    sheet: sheetModel
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: Theme.separator
                }
                GitCommitSection {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 18
                    sheet: sheetModel
                }
            }
        }
        GitNotRepositoryBlock {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 18
            visible: !sheetModel.hasRepository
            sheet: sheetModel
        }

        PlainText {
            objectName: "sheetError"
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.bottomMargin: 8
            visible: sheetModel.errorText.length > 0
            text: sheetModel.errorText
            color: Theme.destructive
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.separator
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 18
            Layout.topMargin: 14
            Layout.bottomMargin: 14

            Item {
                Layout.fillWidth: true
            }
            GitTextButton {
                objectName: "footerCloseButton"
                text: qsTr("Close")
                onClicked: sheetModel.close()
            }
            GitTextButton {
                objectName: "continueButton"
                visible: sheetModel.hasRepository
                prominent: true
                text: qsTr("Continue")
                symbol: "smallcircle.filled.circle"
                busy: sheetModel.isCommitting
                enabled: sheetModel.canContinue
                onClicked: sheetModel.continueWithSelectedStep()
            }
        }
    }
}
