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

    // The sheet's state and flows for this presentation, made over the window's git by the window's
    // parts as the sheet is presented.
    required property VersionHistorySheetModel history

    signal dismissRequested

    implicitWidth: 620
    implicitHeight: 520

    Connections {
        target: root.history

        function onDismissRequested() {
            root.dismissRequested();
        }
    }
    Component.onCompleted: root.history.appear()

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
                onClicked: root.history.reload()
            }
        }

        PlainText {
            objectName: "repositoryLine"
            Layout.fillWidth: true
            text: root.history.hasRepository ? root.history.repositoryRoot
                : qsTr("No Git repository found for the current project path.")
            color: Theme.secondaryText
            font.pixelSize: root.history.hasRepository ? 11 : 12
            elide: Text.ElideMiddle
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 360

            Row {
                anchors.centerIn: parent
                spacing: 8
                visible: root.history.isLoadingGitData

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
                visible: !root.history.isLoadingGitData
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.04)

                ListView {
                    id: commits

                    objectName: "commitList"
                    anchors.fill: parent
                    anchors.margins: 4
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: root.history.commits
                    ScrollBar.vertical: ScrollBar {
                        policy: ScrollBar.AsNeeded
                    }

                    delegate: VersionHistoryCommitRow {
                        id: commitRow

                        width: commits.width
                        isSelected: commitRow.hash === root.history.selectedCommitHash
                        onChosen: root.history.selectedCommitHash = commitRow.hash
                    }
                }
            }
        }

        PlainText {
            objectName: "checkoutError"
            Layout.fillWidth: true
            visible: root.history.checkoutError.length > 0
            text: root.history.checkoutError
            color: Theme.destructive
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }

        // What the checkout does to the working tree, said before it is done.
        Text {
            id: checkoutEffect

            objectName: "checkoutEffect"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: qsTr("Going to a version checks out that commit without a branch (a detached HEAD): the project's files become the commit's, and uncommitted changes are kept, unless the checkout would overwrite them, in which case nothing changes.")
            color: Theme.secondaryText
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
                onClicked: root.history.close()
            }
            GitTextButton {
                objectName: "goToSelectedVersionButton"
                prominent: true
                text: qsTr("Go to Selected Version")
                Accessible.description: checkoutEffect.text
                busy: root.history.isCheckingOut
                enabled: root.history.canGoToSelectedVersion
                onClicked: root.history.goToSelectedVersion()
            }
        }
    }
}
