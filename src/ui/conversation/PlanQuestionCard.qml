pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Conversation
import Corvane.Ui.Timeline

// The plan question shown above the composer while the agent waits for an answer: the first
// question with its numbered options and a field for an answer of one's own, then Dismiss
// (Escape) and Submit (Return). Only "Waiting for plan answer…" while the request has no question.
// The card never takes the keyboard's focus by itself: a click in it, or Tab from the composer,
// puts it there. Tab and Shift+Tab then move through the card's controls and stay in the card; text
// typed while an option or a button holds the focus goes to the answer's field, at its caret. The
// focus leaves for the composer when the question is answered or dismissed.
FocusScope {
    id: root

    required property AppViewModel viewModel
    readonly property RequestsViewModel requests: viewModel.requests
    readonly property string requestID: requests.activePlanInputRequestID

    // The focus goes back to the composer.
    signal leaveRequested

    function submit() {
        const answer = form.takeAnswer();
        if (answer.length === 0)
            return;
        if (root.activeFocus)
            root.leaveRequested();
        root.requests.answerPlanQuestion(answer);
    }

    function dismiss() {
        form.reset();
        if (root.activeFocus)
            root.leaveRequested();
        root.requests.dismissPlanInputRequest();
    }

    // The focus enters from the composer on Tab: the card's first control.
    function enterByTab() {
        root.moveFocus(true);
    }

    onRequestIDChanged: {
        if (root.activeFocus)
            root.leaveRequested();
    }

    implicitHeight: form.hasQuestion ? column.implicitHeight + 20 : waiting.implicitHeight + 12
    Accessible.role: Accessible.Dialog
    Accessible.name: form.questionText

    // The card's controls in the order Tab moves through them (only those that can act now).
    function focusChain() {
        const chain = [];
        for (let index = 0; index < options.count; ++index)
            chain.push(options.itemAt(index));
        chain.push(customAnswer.field);
        if (planToggle.visible)
            chain.push(planToggle);
        chain.push(dismissButton);
        if (submitButton.enabled)
            chain.push(submitButton);
        return chain;
    }

    function moveFocus(forward) {
        if (!form.hasQuestion)
            return;
        const chain = root.focusChain();
        const at = chain.findIndex(item => item.activeFocus);
        const next = at < 0 ? (forward ? 0 : chain.length - 1) : (at + (forward ? 1 : chain.length - 1)) % chain.length;
        chain[next].forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    Keys.onTabPressed: event => root.moveFocus(!(event.modifiers & Qt.ShiftModifier))
    Keys.onBacktabPressed: root.moveFocus(false)
    Keys.onEscapePressed: root.dismiss()
    Keys.onReturnPressed: root.submit()
    Keys.onEnterPressed: root.submit()
    Keys.onPressed: event => {
        if (!form.hasQuestion || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            || event.text.length === 0 || !/^[^\x00-\x1f\x7f]+$/.test(event.text))
            return;
        event.accepted = true;
        customAnswer.insertTypedText(event.text);
    }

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
        // The plan the question is about, drawn from the markdown the agent wrote: its start, all
        // of it on request (scrolled within the card when long).
        ScrollView {
            id: planView

            property bool expanded: false
            readonly property real collapsedHeight: 120
            readonly property bool isLong: planText.implicitHeight > planView.collapsedHeight

            visible: root.requests.activePlanText.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(planText.implicitHeight, planView.expanded ? 280 : planView.collapsedHeight)
            clip: true
            contentWidth: availableWidth

            TimelineMarkdownText {
                id: planText

                objectName: "planReadyText"
                width: planView.availableWidth
                markdown: root.requests.activePlanText
                // The card's keys stay the card's: the plan takes no focus.
                selectable: false
                pixelSize: 13
                onMarkdownChanged: planView.expanded = false
            }
        }
        CardButton {
            id: planToggle

            objectName: "planReadyTextToggle"
            visible: planView.visible && planView.isLong
            activeFocusOnTab: false
            text: planView.expanded ? qsTr("Show less") : qsTr("Show the whole plan")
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
                id: options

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
                id: customAnswer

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
            CardButton {
                id: dismissButton

                objectName: "planDismissButton"
                activeFocusOnTab: false
                text: qsTr("Dismiss")
                onClicked: root.dismiss()
            }
            CardButton {
                id: submitButton

                objectName: "planSubmitButton"
                activeFocusOnTab: false
                text: qsTr("Submit")
                prominent: true
                enabled: form.canSubmit
                onClicked: root.submit()
            }
        }
    }
}
