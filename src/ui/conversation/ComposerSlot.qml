import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Conversation

// The composer's place at the bottom of the conversation: the composer, or in its stead, while the
// agent waits for an answer in this conversation, the plan question (first) or the permission
// prompt. The composer stays made while a prompt shows, so its draft and state are kept. A prompt
// that replaces a composer the user was typing in takes the keyboard focus over.
FocusScope {
    id: root

    required property AppViewModel viewModel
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

    // The composer's own place; the composer fills it.
    Item {
        id: composer

        readonly property bool isBare: true

        function focusInput() {
        }

        width: root.width
        visible: !root.showsPlanQuestion && !root.showsPermissionPrompt
    }

    Item {
        id: planCard

        visible: root.showsPlanQuestion
        width: root.width
        implicitHeight: planQuestion.implicitHeight + 20

        GlassSurface {
            anchors.fill: parent
            radius: 24
            moreOpaque: true
        }

        PlanQuestionCard {
            id: planQuestion

            objectName: "planQuestionCard"
            x: 12
            y: 10
            width: parent.width - 24
            viewModel: root.viewModel
        }
    }

    Item {
        id: permissionCard

        visible: root.showsPermissionPrompt
        width: root.width
        implicitHeight: permissionPrompt.implicitHeight + 20

        GlassSurface {
            anchors.fill: parent
            radius: 24
            moreOpaque: true
        }

        PermissionPrompt {
            id: permissionPrompt

            objectName: "permissionPrompt"
            x: 12
            y: 10
            width: parent.width - 24
            visible: root.showsPermissionPrompt
            viewModel: root.viewModel
        }
    }
}
