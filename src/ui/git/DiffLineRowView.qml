import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Git

// One line of a diff: an accent bar, the old and new line numbers and the text, coloured by kind;
// the truncation notice for the truncation row; for a run of omitted context, given its text, a
// separator that says how many unchanged lines lie between two hunks (nothing without one). Given
// actions, an added or deleted line offers revert and stage while the pointer is over it or it is
// the keyboard's current line, and keeps them, disabled with a spinner, while its action runs.
// Built with the line alone it never does. The actions stand at the visible right edge of the box
// the row scrolls in, however long the line: a long line scrolls under them.
Item {
    id: root

    // "context", "addition", "deletion", "omittedContext" or "truncated".
    required property string kind
    property string oldLineNumber
    property string newLineNumber
    property string text
    property string truncationText
    // "12 unchanged lines" for an omitted-context row that shows as a separator.
    property string omittedText
    property bool hasActions: false
    property bool isActionInFlight: false
    // A block already in the index: marked, and offering unstage instead of stage and revert.
    property bool isStaged: false
    // One of git's markers in a file in conflict: drawn in the conflict's colour, not as a change.
    property bool isConflictMarker: false
    // The keyboard's current line of a focused diff: shows its actions as a hovered one does.
    property bool isCurrent: false
    // Where, in the row, the box it scrolls in ends on the right; the whole row by default.
    property real visibleRight: width

    signal stageRequested
    signal unstageRequested
    signal revertRequested

    readonly property bool isCode: kind === "context" || kind === "addition" || kind === "deletion"
    readonly property bool isTruncation: kind === "truncated"
    readonly property bool isSeparator: kind === "omittedContext" && omittedText.length > 0
    readonly property bool isHovering: rowHover.hovered || capsule.hovered || isCurrent
    readonly property color green: "#30d158"
    readonly property color red: Theme.destructive
    readonly property color orange: Theme.systemOrange
    readonly property bool showsCapsule: GitViews.showsActionCapsule(kind, hasActions, isHovering, isActionInFlight)

    visible: isCode || isTruncation || isSeparator
    implicitHeight: isCode || isSeparator ? 18 : (isTruncation ? notice.implicitHeight + 16 : 0)
    implicitWidth: isCode ? code.implicitWidth : (isTruncation ? notice.implicitWidth + 20 : 0)
    // Over the rows beside it, which the capsule overlaps.
    z: showsCapsule ? 1 : 0
    Accessible.role: Accessible.StaticText
    Accessible.name: isTruncation ? truncationText : isSeparator ? omittedText : text
    Accessible.description: isConflictMarker ? qsTr("Conflict marker") : ""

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

    Item {
        objectName: "hunkSeparator"
        anchors.fill: parent
        visible: root.isSeparator

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 1
            color: Theme.separator
        }
        PlainText {
            x: 3 + 52 + 54
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 6
            rightPadding: 6
            text: "\u22EF " + root.omittedText
            color: Theme.tertiaryText
            font.pixelSize: 10

            Rectangle {
                z: -1
                anchors.fill: parent
                radius: 4
                color: Theme.windowBackground
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: root.isCode
        color: root.isConflictMarker ? Qt.rgba(root.orange.r, root.orange.g, root.orange.b, 0.18)
            : root.kind === "addition" ? Qt.rgba(root.green.r, root.green.g, root.green.b, 0.16)
            : root.kind === "deletion" ? Qt.rgba(root.red.r, root.red.g, root.red.b, 0.15) : "transparent"

        Row {
            id: code

            height: parent.height

            Rectangle {
                objectName: "accentBar"
                width: 3
                height: parent.height
                color: root.isStaged ? Theme.accent : root.isConflictMarker ? root.orange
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
                color: root.isConflictMarker ? root.orange : root.kind === "addition" ? root.green : Theme.secondaryText
                font.family: "monospace"
                font.pixelSize: 11
            }
            PlainText {
                objectName: "lineText"
                width: Math.max(20, implicitWidth)
                rightPadding: 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                color: root.isConflictMarker ? root.orange : root.kind === "addition" ? root.green : root.kind === "deletion" ? root.red : Theme.primaryText
                font.family: "monospace"
                font.pixelSize: 11
                wrapMode: Text.NoWrap
            }
        }
    }

    Rectangle {
        objectName: "currentLineFrame"
        anchors.fill: parent
        visible: root.isCurrent
        color: "transparent"
        border.width: 1
        border.color: Theme.accent
    }

    DiffLineActionCapsule {
        id: capsule

        x: Math.max(0, Math.min(root.width, root.visibleRight) - width - 6)
        anchors.verticalCenter: parent.verticalCenter
        visible: root.showsCapsule
        isActionInFlight: root.isActionInFlight
        isStaged: root.isStaged
        onRevertRequested: root.revertRequested()
        onStageRequested: root.stageRequested()
        onUnstageRequested: root.unstageRequested()
    }
}
