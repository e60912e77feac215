import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Composer
import Corvane.Ui.Conversation

// The composer's place at the bottom of the conversation: the composer, or in its stead, while the
// agent waits for an answer in this conversation, the plan question (first) or the permission
// prompt. The composer stays made while a prompt shows, so its draft and state are kept. A prompt
// that replaces a composer the user was typing in takes the keyboard focus over.
FocusScope {
    id: root

    required property AppViewModel viewModel
    // What the window offers the composer's plus panel (ThreadWorkspace's composerActions); none
    // outside a window shell.
    property var composerActions: null
    readonly property bool showsPlanQuestion: viewModel.requests.hasActivePlanInputRequest
    readonly property bool showsPermissionPrompt: !showsPlanQuestion && viewModel.requests.hasActivePermissionRequest
    readonly property alias composer: composer

    function moveFocusToPrompt() {
        if (!root.activeFocus)
            return;
        if (root.showsPlanQuestion)
            planQuestion.forceActiveFocus();
        else if (root.showsPermissionPrompt)
            permissionPrompt.forceActiveFocus();
        else
            composer.focusInput();
    }

    implicitHeight: showsPlanQuestion ? planCard.implicitHeight : (showsPermissionPrompt ? permissionCard.implicitHeight : composer.implicitHeight)
    onShowsPlanQuestionChanged: focusMove.restart()
    onShowsPermissionPromptChanged: focusMove.restart()

    // Moves the focus once the swap has been laid out.
    Timer {
        id: focusMove

        interval: 0
        onTriggered: root.moveFocusToPrompt()
    }

    Composer {
        id: composer

        width: root.width
        visible: !root.showsPlanQuestion && !root.showsPermissionPrompt
        viewModel: root.viewModel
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

    ComposerPromptCard {
        id: planCard

        visible: root.showsPlanQuestion
        width: root.width

        PlanQuestionCard {
            id: planQuestion

            objectName: "planQuestionCard"
            width: parent.width
            viewModel: root.viewModel
        }
    }

    ComposerPromptCard {
        id: permissionCard

        visible: root.showsPermissionPrompt
        width: root.width

        PermissionPrompt {
            id: permissionPrompt

            objectName: "permissionPrompt"
            width: parent.width
            visible: root.showsPermissionPrompt
            viewModel: root.viewModel
        }
    }
}
