import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Conversation
import Corvane.Ui.Shell

// The threads section: the chat column with the conversation on show and, while it is open, the
// diff panel behind its grip on the right.
Item {
    id: root

    required property AppViewModel viewModel
    required property MainShellState shellState

    Item {
        id: chatColumn

        objectName: "chatColumn"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: root.shellState.showsDiffPanel ? diffResizer.left : parent.right

        ChatDetailView {
            objectName: "chatDetailView"
            anchors.fill: parent
            viewModel: root.viewModel
            stageEpoch: root.shellState.stageEpoch
            continuesStartupStage: root.shellState.continuesStartupStage
        }

        // The terminal dock's slot: the column's bottom, while the terminal of this chat is open.

        WorkspaceToggle {
            objectName: "diffPanelToggle"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 50
            anchors.rightMargin: 16
            iconSource: ImageResources.composerDiffIcon
            label: qsTr("Changes")
            checked: root.shellState.showsDiffPanel
            onClicked: root.shellState.toggleDiffPanel()
        }
    }

    DiffPanelResizer {
        id: diffResizer

        objectName: "diffPanelResizer"
        visible: root.shellState.showsDiffPanel
        anchors.right: diffPanel.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        shellState: root.shellState
    }

    DiffPanelPlaceholder {
        id: diffPanel

        objectName: "diffPanel"
        visible: root.shellState.showsDiffPanel
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: root.shellState.showsDiffPanel ? root.shellState.diffPanelWidth : 0
        viewModel: root.viewModel
    }
}
