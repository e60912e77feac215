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

    // The sheet's state and flows for this presentation, made over the window's git by the window's
    // parts as the sheet is presented.
    required property GitHubSheetModel sheet

    signal dismissRequested

    implicitWidth: 560
    implicitHeight: 520

    Connections {
        target: root.sheet

        function onDismissRequested() {
            root.dismissRequested();
        }
    }
    Component.onCompleted: root.sheet.appear()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        GitHubSheetHeader {
            Layout.fillWidth: true
            sheet: root.sheet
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
            visible: root.sheet.hasRepository
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                x: 18
                y: 18
                width: scroll.availableWidth - 36
                spacing: 16

                GitBranchSection {
                    Layout.fillWidth: true
                    sheet: root.sheet
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: Theme.separator
                }
                GitCommitSection {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 18
                    sheet: root.sheet
                }
            }
        }
        GitNotRepositoryBlock {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 18
            visible: !root.sheet.hasRepository
            sheet: root.sheet
        }

        PlainText {
            objectName: "sheetError"
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.bottomMargin: 8
            visible: root.sheet.errorText.length > 0
            text: root.sheet.errorText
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
                onClicked: root.sheet.close()
            }
            GitTextButton {
                objectName: "continueButton"
                visible: root.sheet.hasRepository
                prominent: true
                text: qsTr("Continue")
                symbol: "smallcircle.filled.circle"
                busy: root.sheet.isCommitting
                enabled: root.sheet.canContinue
                onClicked: root.sheet.continueWithSelectedStep()
            }
        }
    }
}
