pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Conversation
import Corvane.Ui.Timeline

// The permission prompt that takes the composer's place while a run waits: the question, the
// command, the file changes it would make, and the three answers. Return allows once, "2" allows
// for the session and Escape denies, but only while the prompt holds the focus and not in the first
// half second after a request is shown. Other text typed meanwhile goes to the composer's draft,
// which shows it once the prompt has gone.
FocusScope {
    id: root

    required property AppViewModel viewModel
    readonly property RequestsViewModel requests: viewModel.requests
    readonly property string requestID: requests.activePermissionRequestID

    function answer(choice) {
        if (root.requestID.length > 0)
            root.requests.answerPermissionRequestWithID(root.requestID, choice);
    }

    implicitHeight: column.implicitHeight + 8
    Accessible.role: Accessible.Dialog
    Accessible.name: question.text

    Keys.onPressed: event => {
        const choice = gate.choiceForKey(event.key, event.text, event.modifiers, root.activeFocus);
        if (choice !== PromptKeyGate.None) {
            event.accepted = true;
            root.answer(choice);
        } else if (gate.isTypedText(event.text, event.modifiers)) {
            event.accepted = true;
            root.viewModel.composer.appendTypedText(event.text);
        }
    }

    PromptKeyGate {
        id: gate

        requestID: root.visible ? root.requestID : ""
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
            Layout.fillWidth: true
            preview: root.requests.activePermissionEditPreview
            requestID: root.requestID
        }

        RowLayout {
            visible: root.requestID.length > 0
            Layout.fillWidth: true
            spacing: 10

            CardButton {
                objectName: "permissionAllowOnceButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: root.requests.allowOnceLabel
                prominent: true
                onClicked: root.answer(PromptKeyGate.AllowOnce)
            }
            CardButton {
                objectName: "permissionAllowAllButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: root.requests.allowForSessionLabel
                onClicked: root.answer(PromptKeyGate.AllowForSession)
            }
            CardButton {
                objectName: "permissionDenyButton"
                text: root.requests.denyLabel
                onClicked: root.answer(PromptKeyGate.Deny)
            }
        }
    }
}
