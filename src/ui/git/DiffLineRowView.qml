import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Git

// One line of a diff: an accent bar, the old and new line numbers and the text, coloured by kind;
// the truncation notice for the truncation row; nothing for a run of omitted context. Given
// actions, an added or deleted line offers revert and stage while the pointer is over it, and keeps
// them, disabled with a spinner, while its action runs. Built with the line alone it never does.
Item {
    id: root

    // "context", "addition", "deletion", "omittedContext" or "truncated".
    required property string kind
    property string oldLineNumber
    property string newLineNumber
    property string text
    property string truncationText
    property bool hasActions: false
    property bool isActionInFlight: false
    // A block already in the index: marked, and offering unstage instead of stage and revert.
    property bool isStaged: false

    signal stageRequested
    signal unstageRequested
    signal revertRequested

    readonly property bool isCode: kind === "context" || kind === "addition" || kind === "deletion"
    readonly property bool isTruncation: kind === "truncated"
    readonly property bool isHovering: rowHover.hovered || capsule.hovered
    readonly property color green: "#30d158"
    readonly property color red: Theme.destructive
    readonly property bool showsCapsule: GitViews.showsActionCapsule(kind, hasActions, isHovering, isActionInFlight)

    visible: isCode || isTruncation
    implicitHeight: isCode ? 18 : (isTruncation ? notice.implicitHeight + 16 : 0)
    implicitWidth: isCode ? code.implicitWidth : (isTruncation ? notice.implicitWidth + 20 : 0)
    // Over the rows beside it, which the capsule overlaps.
    z: showsCapsule ? 1 : 0
    Accessible.role: Accessible.StaticText
    Accessible.name: isTruncation ? truncationText : text

    HoverHandler {
        id: rowHover

        enabled: root.isCode
    }

    Rectangle {
        anchors.fill: parent
        visible: root.isTruncation
        color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.05)

        PlainText {
            id: notice

            x: 10
            anchors.verticalCenter: parent.verticalCenter
            text: root.truncationText
            color: Theme.secondaryText
            font.pixelSize: 12
            font.weight: Font.Medium
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: root.isCode
        color: root.kind === "addition" ? Qt.rgba(root.green.r, root.green.g, root.green.b, 0.16)
            : root.kind === "deletion" ? Qt.rgba(root.red.r, root.red.g, root.red.b, 0.15) : "transparent"

        Row {
            id: code

            height: parent.height

            Rectangle {
                objectName: "accentBar"
                width: 3
                height: parent.height
                color: root.isStaged ? Theme.accent
                    : root.kind === "addition" ? root.green : root.kind === "deletion" ? root.red : "transparent"
            }
            PlainText {
                objectName: "oldLineNumber"
                width: 44 + 8
                rightPadding: 8
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: root.oldLineNumber
                color: root.kind === "deletion" ? root.red : Theme.secondaryText
                font.family: "monospace"
                font.pixelSize: 11
            }
            PlainText {
                objectName: "newLineNumber"
                width: 44 + 10
                rightPadding: 10
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: root.newLineNumber
                color: root.kind === "addition" ? root.green : Theme.secondaryText
                font.family: "monospace"
                font.pixelSize: 11
            }
            PlainText {
                objectName: "lineText"
                width: Math.max(20, implicitWidth)
                rightPadding: 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                color: root.kind === "addition" ? root.green : root.kind === "deletion" ? root.red : Theme.primaryText
                font.family: "monospace"
                font.pixelSize: 11
                wrapMode: Text.NoWrap
            }
        }
    }

    DiffLineActionCapsule {
        id: capsule

        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        visible: root.showsCapsule
        isActionInFlight: root.isActionInFlight
        isStaged: root.isStaged
        onRevertRequested: root.revertRequested()
        onStageRequested: root.stageRequested()
        onUnstageRequested: root.unstageRequested()
    }
}
