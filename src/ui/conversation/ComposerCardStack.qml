pragma ComponentBehavior: Bound
import QtQuick
import Corvane.ViewModel
import Corvane.Ui.RichContent

// The cards above the composer, top to bottom: the run's to-do list, its background agents and
// the queued steer messages. Each takes no height while it has nothing to show; the pane keeps
// whether a card is collapsed while the window lives.
Column {
    id: root

    required property AppViewModel viewModel
    // The width the cards take when expanded.
    property real expandedWidth: 700
    property bool isTodoCollapsed: true
    property bool isSubagentCollapsed: true

    signal subagentOpenRequested(string threadId)

    spacing: 8
    bottomPadding: todoCard.visible || subagentCard.visible || steerQueue.visible ? 8 : 0

    ComposerTodoListModel {
        id: todos

        objectName: "composerTodoItems"
    }
    ComposerSubagentListModel {
        id: subagents

        subagents: root.viewModel.runs.activeSubagents
    }
    PendingSteerQueueModel {
        id: steers

        instructions: root.viewModel.composer.pendingSteerInstructions
    }
    // The to-do list follows the run of the conversation on screen.
    Connections {
        function onCurrentContextRunChanged() {
            todos.items = root.viewModel.runs.todoItems();
        }

        target: root.viewModel.runs
    }
    Component.onCompleted: todos.items = root.viewModel.runs.todoItems()

    ComposerTodoListCard {
        id: todoCard

        objectName: "composerTodoCard"
        visible: todos.count > 0
        todos: todos
        availableWidth: Math.min(root.expandedWidth, root.width)
        isCollapsed: root.isTodoCollapsed
        onIsCollapsedChanged: root.isTodoCollapsed = isCollapsed
    }
    ComposerSubagentCard {
        id: subagentCard

        objectName: "composerSubagentCard"
        visible: subagents.count > 0
        subagents: subagents
        availableWidth: Math.min(root.expandedWidth, root.width)
        isCollapsed: root.isSubagentCollapsed
        onIsCollapsedChanged: root.isSubagentCollapsed = isCollapsed
        onOpenRequested: threadId => root.subagentOpenRequested(threadId)
    }
    PendingSteerQueueCard {
        id: steerQueue

        objectName: "pendingSteerQueueCard"
        visible: steers.count > 0
        width: root.width
        instructions: steers
        queueingEnabled: root.viewModel.settings.isSteerQueueingEnabled
        onSteerNowRequested: id => root.viewModel.runs.sendPendingSteerInstruction(id)
        onEditRequested: id => root.viewModel.composer.movePendingSteerInstructionToComposer(id)
        onRemoveRequested: id => root.viewModel.composer.removePendingSteerInstruction(id)
        onToggleQueueingRequested: root.viewModel.composer.toggleSteerQueueing()
    }
}
