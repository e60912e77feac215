import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Conversation

// The last row of a plan question's answers: a field for an answer of one's own. Clicking the row
// focuses the field and clears a chosen option; Return in the field submits.
Item {
    id: root

    required property PlanAnswerForm form
    // The answer's field, which the card's Tab order reaches.
    readonly property alias field: field

    signal submitted

    // Text typed while another control of the card held the focus: into the field, at its caret,
    // which takes the focus.
    function insertTypedText(text: string) {
        root.form.focusCustomAnswer();
        field.forceActiveFocus();
        field.remove(field.selectionStart, field.selectionEnd);
        field.insert(field.cursorPosition, text);
        root.form.customAnswer = field.text;
    }

    implicitHeight: field.implicitHeight + 12

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Qt.rgba(1, 1, 1, root.form.isCustomRowActive ? 0.12 : 0)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, root.form.isCustomRowActive ? 0.24 : 0)
    }

    TapHandler {
        onTapped: {
            root.form.focusCustomAnswer();
            field.forceActiveFocus();
        }
    }

    PlainText {
        id: number

        x: 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.form.customNumberText
        color: Theme.secondaryText
        font.pixelSize: 13
    }

    TextInput {
        id: field

        objectName: "planCustomAnswerField"
        anchors.left: number.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.form.customAnswer
        color: Theme.primaryText
        font.pixelSize: 14
        clip: true
        // The card moves the focus on Tab.
        activeFocusOnTab: false
        Accessible.role: Accessible.EditableText
        Accessible.name: qsTr("Type your own answer…")
        onTextEdited: root.form.customAnswer = text
        onActiveFocusChanged: root.form.isCustomAnswerFocused = activeFocus
        onAccepted: root.submitted()

        Text {
            anchors.fill: parent
            visible: field.text.length === 0
            text: qsTr("Type your own answer…")
            color: Theme.tertiaryText
            font.pixelSize: 14
        }
    }
}
