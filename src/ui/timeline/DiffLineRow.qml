import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// One line of a read-only diff: an accent bar, the old and new line numbers and the text in
// monospace, coloured by kind (green additions, red deletions); a truncation notice says how many
// lines were left out; a marker of omitted context draws nothing.
Item {
    id: root

    required property string kind
    required property string oldLineNumber
    required property string newLineNumber
    required property string text
    required property real remaining

    readonly property bool isCode: root.kind === "context" || root.kind === "addition" || root.kind === "deletion"
    readonly property color kindColor: root.kind === "addition" ? TimelineStyle.green
        : root.kind === "deletion" ? TimelineStyle.red : "transparent"

    implicitWidth: root.isCode ? code.implicitWidth : notice.implicitWidth + 20
    implicitHeight: root.kind === "omittedContext" ? 0 : root.isCode ? 18 : notice.implicitHeight + 16
    visible: root.kind !== "omittedContext"

    Rectangle {
        anchors.fill: parent
        color: root.kind === "addition" ? TimelineStyle.faded(TimelineStyle.green, 0.16)
            : root.kind === "deletion" ? TimelineStyle.faded(TimelineStyle.red, 0.15)
            : root.kind === "truncated" ? TimelineStyle.faded(Theme.primaryText, 0.05) : "transparent"
    }
    Row {
        id: code

        anchors.verticalCenter: parent.verticalCenter
        visible: root.isCode

        Rectangle {
            width: 3
            height: parent.height
            color: root.kindColor
        }
        PlainText {
            width: 52
            rightPadding: 8
            horizontalAlignment: Text.AlignRight
            text: root.oldLineNumber
            font.family: "monospace"
            font.pixelSize: TimelineStyle.captionSize
            color: root.kind === "deletion" ? TimelineStyle.red : Theme.secondaryText
        }
        PlainText {
            width: 54
            rightPadding: 10
            horizontalAlignment: Text.AlignRight
            text: root.newLineNumber
            font.family: "monospace"
            font.pixelSize: TimelineStyle.captionSize
            color: root.kind === "addition" ? TimelineStyle.green : Theme.secondaryText
        }
        PlainText {
            rightPadding: 8
            text: root.text
            font.family: "monospace"
            font.pixelSize: TimelineStyle.captionSize
            color: root.kind === "context" ? Theme.primaryText : root.kindColor
        }
    }
    PlainText {
        id: notice

        x: 10
        y: 8
        visible: root.kind === "truncated"
        text: qsTr("Diff truncated (%1 more lines)").arg(root.remaining)
        font.pixelSize: TimelineStyle.subheadlineSize
        font.weight: Font.Medium
        color: Theme.secondaryText
    }
}
