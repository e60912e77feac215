pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Git
import Corvane.ViewModel

// The repository's recent commits; the selected one can be checked out, detached. Present it with
// GitSheetPopup.
Item {
    id: root

    required property GitPanelViewModel controller
    readonly property VersionHistorySheetModel history: historyModel

    signal dismissRequested

    implicitWidth: 620
    implicitHeight: 520

    VersionHistorySheetModel {
        id: historyModel

        controller: root.controller
        onDismissRequested: root.dismissRequested()
    }
    Component.onCompleted: historyModel.appear()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 14

        RowLayout {
            Layout.fillWidth: true

            PlainText {
                text: qsTr("Version History")
                color: Theme.primaryText
                font.pixelSize: 15
                font.weight: Font.Medium
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item {
                Layout.fillWidth: true
            }
            GitIconButton {
                objectName: "reloadHistoryButton"
                symbol: "arrow.clockwise"
                tooltip: qsTr("Reload history")
                onClicked: historyModel.reload()
            }
        }

        PlainText {
            objectName: "repositoryLine"
            Layout.fillWidth: true
            text: historyModel.hasRepository ? historyModel.repositoryRoot
                : qsTr("No Git repository found for the current project path.")
            color: Theme.secondaryText
            font.pixelSize: historyModel.hasRepository ? 11 : 12
            elide: Text.ElideMiddle
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 360

            Row {
                anchors.centerIn: parent
                spacing: 8
                visible: historyModel.isLoadingGitData

                BusyIndicator {
                    width: 18
                    height: 18
                    running: parent.visible
                }
                PlainText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Loading history…")
                    color: Theme.secondaryText
                    font.pixelSize: 12
                }
            }
            Rectangle {
                anchors.fill: parent
                visible: !historyModel.isLoadingGitData
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.04)

                ListView {
                    id: commits

                    objectName: "commitList"
                    anchors.fill: parent
                    anchors.margins: 4
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: historyModel.commits
                    ScrollBar.vertical: ScrollBar {
                        policy: ScrollBar.AsNeeded
                    }

                    delegate: VersionHistoryCommitRow {
                        id: commitRow

                        width: commits.width
                        isSelected: commitRow.hash === historyModel.selectedCommitHash
                        onChosen: historyModel.selectedCommitHash = commitRow.hash
                    }
                }
            }
        }

        PlainText {
            objectName: "checkoutError"
            Layout.fillWidth: true
            visible: historyModel.checkoutError.length > 0
            text: historyModel.checkoutError
            color: Theme.destructive
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true

            Item {
                Layout.fillWidth: true
            }
            GitTextButton {
                objectName: "closeHistoryButton"
                text: qsTr("Close")
                onClicked: historyModel.close()
            }
            GitTextButton {
                objectName: "goToSelectedVersionButton"
                prominent: true
                text: qsTr("Go to Selected Version")
                busy: historyModel.isCheckingOut
                enabled: historyModel.canGoToSelectedVersion
                onClicked: historyModel.goToSelectedVersion()
            }
        }
    }
}
