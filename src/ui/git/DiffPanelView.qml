pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Git
import Corvane.ViewModel

// The working tree's uncommitted changes: one row per changed file that opens to its diff, a reload
// button, and a floating bar to revert or stage everything, with what the last action came to
// above it.
Item {
    id: root

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Changes")

    required property GitPanelViewModel controller
    // The panel's files and bars over the controller, made by the window's parts.
    required property DiffPanelModel panel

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
            visible: root.panel.showsRefreshSpinner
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
            visible: !root.panel.showsRefreshSpinner
            symbol: "arrow.clockwise"
            tooltip: qsTr("Reload diffs")
            onClicked: root.panel.reload()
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
            visible: root.panel.body === DiffPanelModel.Loading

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
            visible: root.panel.body === DiffPanelModel.NoRepository
            symbol: "folder.badge.questionmark"
            title: qsTr("No Repository")
            description: qsTr("Open or select a thread tied to a Git project.")
        }
        DiffEmptyState {
            objectName: "noLocalChangesState"
            anchors.centerIn: parent
            visible: root.panel.body === DiffPanelModel.NoLocalChanges
            symbol: "checkmark.seal"
            title: qsTr("No Local Changes")
            description: qsTr("Working tree is clean.")
        }

        ListView {
            id: files

            objectName: "diffFileList"
            anchors.fill: parent
            visible: root.panel.body === DiffPanelModel.FileList
            clip: true
            spacing: 8
            topMargin: 10
            leftMargin: 10
            rightMargin: 10
            // Room for the floating bar and the notice above it below the last row.
            bottomMargin: 10 + 64 + (notice.visible ? notice.height + 8 : 0)
            boundsBehavior: Flickable.StopAtBounds
            model: root.panel.files
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            delegate: DiffFileDisclosureView {
                id: fileRow

                width: files.width - 20
                onExpandedChangeRequested: expanded => root.panel.setExpanded(fileRow.path, expanded)
                onDiscardConfirmationRequested: (question, discard) => confirmation.ask(question, discard)
            }
        }
    }

    DiffActionNotice {
        id: notice

        objectName: "actionNotice"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        anchors.bottom: bulkBar.visible ? bulkBar.top : parent.bottom
        anchors.bottomMargin: bulkBar.visible ? 8 : 10
        height: implicitHeight
        text: root.controller.actionNotice
        isFailure: root.controller.actionNoticeIsFailure
        onDismissRequested: root.controller.dismissActionNotice()
    }

    DiffBulkActionsBar {
        id: bulkBar

        objectName: "bulkActionsBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        visible: root.panel.showsBulkBar
        actionsEnabled: root.panel.bulkActionsEnabled
        revertAllEnabled: root.panel.revertAllEnabled
        onRevertAllRequested: confirmation.ask(root.panel.revertAllQuestion, () => root.panel.revertAll())
        onStageAllRequested: {
            const question = root.panel.stageAllQuestion;
            if (question.length === 0)
                root.panel.stageAll();
            else
                confirmation.ask(question, () => root.panel.stageAll(), qsTr("Stage anyway"));
        }
    }

    DiffDiscardConfirmation {
        id: confirmation
    }
}
