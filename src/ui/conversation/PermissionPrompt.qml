pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Conversation
import Corvane.Ui.Timeline

// The permission prompt shown above the composer while a run waits: the question, the command, the
// file changes it would make, and the three answers. Only a click on an answer, or a key pressed
// while the keyboard's focus is inside the prompt, answers it: the prompt never takes the focus by
// itself; a click on it or Tab from the composer puts the focus there, drawn as a ring. There,
// Return presses the focused button (Space too, as buttons do), Escape denies and Tab moves between
// the answers; text typed goes to the composer, at its caret. The focus leaves for the composer
// when an answer is given, and when another request takes this one's place.
FocusScope {
    id: root

    required property AppViewModel viewModel
    readonly property RequestsViewModel requests: viewModel.requests
    readonly property string requestID: requests.activePermissionRequestID

    // The focus goes back to the composer, which takes the text typed inside the prompt (if any).
    signal leaveRequested(string typedText)

    function answer(choice) {
        if (root.requestID.length === 0)
            return;
        if (root.activeFocus)
            root.leaveRequested("");
        root.requests.answerPermissionRequestWithID(root.requestID, choice);
    }

    // The focus enters from the composer on Tab: the first answer, drawn with its ring.
    function enterByTab() {
        allowOnce.forceActiveFocus(Qt.TabFocusReason);
    }

    function focusedChoice() {
        if (allowOnce.activeFocus)
            return PromptKeyGate.AllowOnce;
        if (allowAll.activeFocus)
            return PromptKeyGate.AllowForSession;
        if (deny.activeFocus)
            return PromptKeyGate.Deny;
        return PromptKeyGate.None;
    }

    function moveFocus(forward) {
        const chain = [allowOnce, allowAll, deny];
        let at = -1;
        for (let index = 0; index < chain.length; ++index) {
            if (chain[index].activeFocus)
                at = index;
        }
        const next = at < 0 ? (forward ? 0 : chain.length - 1) : (at + (forward ? 1 : chain.length - 1)) % chain.length;
        chain[next].forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    implicitHeight: column.implicitHeight + 8
    // The most the prompt may take: an open diff gives way to it, so that the page above the card
    // keeps its last row in sight (no limit by default).
    property real maximumHeight: Infinity
    // The prompt's height with every diff closed, taken while they are.
    property real closedHeight: 0
    function noteClosedHeight() {
        if (!editPreview.hasOpenDiff)
            root.closedHeight = root.implicitHeight;
    }
    onImplicitHeightChanged: root.noteClosedHeight()
    Component.onCompleted: root.noteClosedHeight()
    Accessible.role: Accessible.Dialog
    Accessible.name: question.text

    // A request that takes another's place while the focus is here never opens with it.
    onRequestIDChanged: {
        if (root.activeFocus)
            root.leaveRequested("");
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            event.accepted = true;
            root.moveFocus(event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier));
            return;
        }
        const choice = PromptKeyGate.choiceForKey(event.key, event.modifiers, root.focusedChoice());
        if (choice !== PromptKeyGate.None) {
            event.accepted = true;
            root.answer(choice);
        } else if (PromptKeyGate.isTypedText(event.text, event.modifiers)) {
            event.accepted = true;
            root.leaveRequested(event.text);
        }
    }

    // The prompt's own place for the focus, under its controls: a click on the prompt beside them.
    MouseArea {
        id: ownFocus

        objectName: "permissionPromptFocus"
        anchors.fill: parent
        activeFocusOnTab: false
        onPressed: ownFocus.forceActiveFocus(Qt.MouseFocusReason)
    }

    ColumnLayout {
        id: column

        x: 4
        y: 4
        width: root.width - 8
        spacing: 12

        PlainText {
            id: question

            objectName: "permissionQuestion"
            Layout.fillWidth: true
            text: root.requests.activePermissionPrompt
            color: Theme.primaryText
            font.pixelSize: 14
            font.weight: Font.Medium
            wrapMode: Text.Wrap
        }

        Rectangle {
            visible: root.requests.activePermissionCommand.trim().length > 0
            Layout.fillWidth: true
            implicitHeight: commandScroll.height + 12
            radius: 8
            color: Qt.rgba(1, 1, 1, 0.06)

            Flickable {
                id: commandScroll

                x: 10
                y: 6
                width: parent.width - 20
                height: command.implicitHeight
                contentWidth: command.implicitWidth
                clip: true
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds

                PlainText {
                    id: command

                    objectName: "permissionCommand"
                    text: root.requests.activePermissionCommand
                    color: Theme.secondaryText
                    font.pixelSize: 12
                    font.family: "monospace"
                    maximumLineCount: 2
                }
            }
        }

        PermissionEditPreview {
            id: editPreview

            Layout.fillWidth: true
            preview: root.requests.activePermissionEditPreview
            requestID: root.requestID
            // An open diff adds its own height, its 16 points of margin and the row's 7 of spacing.
            maximumDiffHeight: Math.max(0, root.maximumHeight - root.closedHeight - 16 - 7)
            onHasOpenDiffChanged: root.noteClosedHeight()
        }

        RowLayout {
            visible: root.requestID.length > 0
            Layout.fillWidth: true
            spacing: 10

            CardButton {
                id: allowOnce

                objectName: "permissionAllowOnceButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: root.requests.allowOnceLabel
                prominent: true
                onClicked: root.answer(PromptKeyGate.AllowOnce)
            }
            CardButton {
                id: allowAll

                objectName: "permissionAllowAllButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: root.requests.allowForSessionLabel
                onClicked: root.answer(PromptKeyGate.AllowForSession)
            }
            CardButton {
                id: deny

                objectName: "permissionDenyButton"
                text: root.requests.denyLabel
                onClicked: root.answer(PromptKeyGate.Deny)
            }
        }
    }
}
