import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Composer
import Corvane.Ui.Conversation

// The composer's place at the bottom of the conversation: the composer, and above it, while the
// agent waits for an answer in this conversation, the plan question (first) or the permission
// prompt. A card never takes the keyboard's focus by itself, so what the user types in the
// composer stays there; a click in the card, or Tab from the composer's text, puts the focus into
// it (its frame then draws a ring), and it hands the focus back to the composer once answered.
FocusScope {
    id: root

    required property AppViewModel viewModel
    // What the window offers the composer's plus panel (ThreadWorkspace's composerActions); none
    // outside a window shell.
    property var composerActions: null
    // The line the composer's pickers open no higher than (ComposerModelSelectorControl.popupTopEdge).
    property Item popupTopEdge: null
    // The most the card above the composer may take, gap included (no limit by default).
    property real maximumCardHeight: Infinity
    readonly property bool showsPlanQuestion: viewModel.requests.hasActivePlanInputRequest
    readonly property bool showsPermissionPrompt: !showsPlanQuestion && viewModel.requests.hasActivePermissionRequest
    readonly property alias composer: composer

    function focusComposer(typedText) {
        if (typedText.length > 0)
            composer.insertTypedText(typedText);
        else
            composer.focusInput();
    }

    // The height the card above the composer takes, with the gap below it (laid out by bindings, so
    // the composer's place is known before the next frame).
    readonly property real cardHeight: showsPlanQuestion ? planCard.implicitHeight + 8
        : (showsPermissionPrompt ? permissionCard.implicitHeight + 8 : 0)

    implicitHeight: cardHeight + composer.implicitHeight

    Item {
        id: stack

        width: root.width
        height: root.implicitHeight

        ComposerPromptCard {
            id: planCard

            visible: root.showsPlanQuestion
            width: root.width
            holdsFocus: planQuestion.activeFocus

            PlanQuestionCard {
                id: planQuestion

                objectName: "planQuestionCard"
                width: parent.width
                viewModel: root.viewModel
                onLeaveRequested: root.focusComposer("")
            }
        }

        ComposerPromptCard {
            id: permissionCard

            visible: root.showsPermissionPrompt
            width: root.width
            holdsFocus: permissionPrompt.activeFocus

            PermissionPrompt {
                id: permissionPrompt

                objectName: "permissionPrompt"
                width: parent.width
                // Less the card's padding (28) and the gap below it (8).
                maximumHeight: root.maximumCardHeight - 36
                visible: root.showsPermissionPrompt
                viewModel: root.viewModel
                onLeaveRequested: typedText => root.focusComposer(typedText)
            }
        }

        Composer {
            id: composer

            y: root.cardHeight
            width: root.width
            tabLeavesForCard: root.showsPlanQuestion || root.showsPermissionPrompt
            popupTopEdge: root.popupTopEdge
            viewModel: root.viewModel
            onTabIntoCard: root.showsPlanQuestion ? planQuestion.enterByTab() : permissionPrompt.enterByTab()
            isTerminalVisible: root.composerActions?.isTerminalVisible ?? false
            isTerminalAvailable: root.composerActions?.isTerminalAvailable ?? false
            isDiffVisible: root.composerActions?.isDiffVisible ?? false
            gitRepositoryRoot: root.composerActions?.gitRepositoryRoot ?? ""
            gitBranchName: root.composerActions?.gitBranchName ?? ""
            onOpenUsageRequested: root.composerActions?.openUsage()
            onOpenSkillsRequested: root.composerActions?.openSkills()
            onOpenGitHubRequested: root.composerActions?.openGitHub()
            onOpenVersionHistoryRequested: root.composerActions?.openVersionHistory()
            onToggleTerminalRequested: root.composerActions?.toggleTerminal()
            onToggleDiffRequested: root.composerActions?.toggleDiff()
            onGauntletLaunchRequested: (screenPoint, onConfirmed) => root.composerActions?.launchGauntlet(screenPoint,
                onConfirmed)
        }
    }
}
