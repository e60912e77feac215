pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Conversation

// The plan question that takes the composer's place while the agent waits for an answer: the
// first question with its numbered options and a field for an answer of one's own, then Dismiss
// (Escape) and Submit (Return). Only "Waiting for plan answer…" while the request has no question.
FocusScope {
    id: root

    required property AppViewModel viewModel
    readonly property RequestsViewModel requests: viewModel.requests

    function submit() {
        const answer = form.takeAnswer();
        if (answer.length > 0)
            root.requests.answerPlanQuestion(answer);
    }

    function dismiss() {
        form.reset();
        root.requests.dismissPlanInputRequest();
    }

    implicitHeight: form.hasQuestion ? column.implicitHeight + 20 : waiting.implicitHeight + 12
    Accessible.role: Accessible.Dialog
    Accessible.name: form.questionText

    Keys.onEscapePressed: root.dismiss()
    Keys.onReturnPressed: root.submit()
    Keys.onEnterPressed: root.submit()

    PlanAnswerForm {
        id: form

        requestID: root.requests.activePlanInputRequestID
        question: root.requests.activePlanQuestion
        furtherQuestionCount: root.requests.activePlanInputLastQuestionIndex
    }

    Text {
        id: waiting

        visible: !form.hasQuestion
        y: 6
        text: qsTr("Waiting for plan answer…")
        color: Theme.secondaryText
        font.pixelSize: 14
    }

    ColumnLayout {
        id: column

        visible: form.hasQuestion
        x: 10
        y: 10
        width: root.width - 20
        spacing: 10

        PlainText {
            visible: form.headerText.length > 0
            text: form.headerText
            color: Theme.secondaryText
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        PlainText {
            objectName: "planQuestionText"
            Layout.fillWidth: true
            text: form.questionText
            color: Theme.primaryText
            font.pixelSize: 18
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            fontSizeMode: Text.Fit
            minimumPixelSize: 14
            elide: Text.ElideRight
        }
        // The plan the question is about, as the agent wrote it: its first lines, all of it on
        // request (scrolled within the card when long).
        ScrollView {
            id: planView

            property bool expanded: false

            visible: planText.text.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(planText.implicitHeight, 280)
            clip: true
            contentWidth: availableWidth

            PlainText {
                id: planText

                objectName: "planReadyText"
                width: planView.availableWidth
                text: root.requests.activePlanText
                color: Theme.primaryText
                font.pixelSize: 13
                wrapMode: Text.Wrap
                maximumLineCount: planView.expanded ? 100000 : 6
                elide: Text.ElideRight
                onTextChanged: planView.expanded = false
            }
        }
        Button {
            objectName: "planReadyTextToggle"
            visible: planView.visible && (planText.truncated || planView.expanded)
            text: planView.expanded ? qsTr("Show less") : qsTr("Show the whole plan")
            flat: true
            onClicked: planView.expanded = !planView.expanded
        }
        PlainText {
            visible: form.furtherQuestionsText.length > 0
            text: form.furtherQuestionsText
            color: Theme.secondaryText
            font.pixelSize: 11
        }

        Column {
            Layout.fillWidth: true
            spacing: 4

            Repeater {
                model: form.options

                PlanOptionRow {
                    width: column.width
                    isChosen: form.chosenOptionIndex === index
                    isHovered: form.hoveredOptionIndex === index
                    onChosen: form.selectOption(index)
                    onHoverReported: inside => form.setOptionHover(index, inside)
                }
            }

            PlanCustomAnswerRow {
                width: column.width
                form: form
                onSubmitted: root.submit()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "planDismissButton"
                text: qsTr("Dismiss")
                onClicked: root.dismiss()
            }
            Button {
                objectName: "planSubmitButton"
                text: qsTr("Submit")
                highlighted: true
                enabled: form.canSubmit
                onClicked: root.submit()
            }
        }
    }
}
