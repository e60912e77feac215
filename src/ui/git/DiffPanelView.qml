pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Git
import Corvane.ViewModel

// The working tree's uncommitted changes: one row per changed file that opens to its diff, a reload
// button, and a floating bar to revert or stage everything.
Item {
    id: root

    required property GitPanelViewModel controller
    readonly property DiffPanelModel panel: panelModel

    DiffPanelModel {
        id: panelModel

        controller: root.controller
    }

    Item {
        id: header

        width: parent.width
        height: 44

        PlainText {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Diff")
            color: Theme.primaryText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        BusyIndicator {
            objectName: "refreshSpinner"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            visible: panelModel.showsRefreshSpinner
            running: visible
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Refreshing diffs…")
        }
        GitIconButton {
            objectName: "reloadDiffsButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: !panelModel.showsRefreshSpinner
            symbol: "arrow.clockwise"
            tooltip: qsTr("Reload diffs")
            onClicked: panelModel.reload()
        }
    }
    Rectangle {
        id: divider

        anchors.top: header.bottom
        width: parent.width
        height: 1
        color: Theme.separator
    }

    Item {
        id: body

        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        Column {
            anchors.centerIn: parent
            spacing: 8
            visible: panelModel.body === DiffPanelModel.Loading

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: parent.visible
            }
            PlainText {
                text: qsTr("Loading diffs…")
                color: Theme.secondaryText
                font.pixelSize: 12
            }
        }
        DiffEmptyState {
            objectName: "noRepositoryState"
            anchors.centerIn: parent
            visible: panelModel.body === DiffPanelModel.NoRepository
            symbol: "folder.badge.questionmark"
            title: qsTr("No Repository")
            description: qsTr("Open or select a thread tied to a Git project.")
        }
        DiffEmptyState {
            objectName: "noLocalChangesState"
            anchors.centerIn: parent
            visible: panelModel.body === DiffPanelModel.NoLocalChanges
            symbol: "checkmark.seal"
            title: qsTr("No Local Changes")
            description: qsTr("Working tree is clean.")
        }

        ListView {
            id: files

            objectName: "diffFileList"
            anchors.fill: parent
            visible: panelModel.body === DiffPanelModel.FileList
            clip: true
            spacing: 8
            topMargin: 10
            leftMargin: 10
            rightMargin: 10
            // Room for the floating bar below the last row.
            bottomMargin: 10 + 64
            boundsBehavior: Flickable.StopAtBounds
            model: panelModel.files
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            delegate: DiffFileDisclosureView {
                id: fileRow

                width: files.width - 20
                controller: root.controller
                onExpandedChangeRequested: expanded => panelModel.setExpanded(fileRow.path, expanded)
                onDiscardConfirmationRequested: (question, discard) => confirmation.ask(question, discard)
            }
        }
    }

    DiffBulkActionsBar {
        objectName: "bulkActionsBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        visible: panelModel.showsBulkBar
        actionsEnabled: panelModel.bulkActionsEnabled
        onRevertAllRequested: confirmation.ask(panelModel.revertAllQuestion, () => panelModel.revertAll())
        onStageAllRequested: panelModel.stageAll()
    }

    DiffDiscardConfirmation {
        id: confirmation
    }
}
