pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Git

// The diff of one open file: a loading line, a "no diff" line, or a box of bounded height whose
// lines scroll both ways, with stage and revert on the changed lines. Hidden, it builds no rows.
Item {
    id: root

    // Null once its file has left the list, while the row that showed it goes.
    required property DiffFilePatch patch

    signal discardConfirmationRequested(string question, var discard)

    // Stages (or unstages, for a staged one) or reverts the block of the keyboard's current line.
    function actOnCurrent(reverting) {
        const row = lines.currentIndex;
        if (row < 0 || !root.patch.hasActions(row))
            return;
        if (root.patch.isStagedRow(row)) {
            if (!reverting)
                root.patch.unstageLine(row);
        } else if (reverting) {
            root.revert(row);
        } else {
            root.patch.stageLine(row);
        }
    }

    // Reverts the row's block, asking first when that deletes the whole file.
    function revert(row) {
        const question = root.patch.revertQuestion(row);
        if (question.length === 0)
            root.patch.revertLine(row);
        else
            root.discardConfirmationRequested(question, () => root.patch.revertLine(row));
    }

    implicitHeight: (root.patch?.content === DiffFilePatch.Lines ? box.y + box.height : message.implicitHeight + 16)

    // Over the rows of a file in conflict: what its markers are and how it leaves the conflict.
    PlainText {
        id: conflictNote

        objectName: "conflictNote"
        width: parent.width
        visible: (root.patch?.isConflicted ?? false) && root.patch.content === DiffFilePatch.Lines
        height: visible ? implicitHeight + 6 : 0
        text: qsTr("In conflict: the lines between the markers are both sides of the merge. Resolve them in the file, then stage it.")
        color: Theme.systemOrange
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }

    Row {
        id: message

        y: 8
        spacing: 8
        visible: root.patch?.content !== DiffFilePatch.Lines

        BusyIndicator {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            visible: root.patch?.content === DiffFilePatch.Loading
            running: visible
        }
        PlainText {
            objectName: "patchMessage"
            anchors.verticalCenter: parent.verticalCenter
            text: root.patch?.content === DiffFilePatch.Loading ? qsTr("Loading file diff…")
                : root.patch?.content === DiffFilePatch.Binary ? qsTr("Binary file: no lines to show.")
                : root.patch?.isRenamed ? qsTr("Renamed; its lines are unchanged.")
                : qsTr("No textual diff available.")
            color: Theme.secondaryText
            font.pixelSize: root.patch?.content === DiffFilePatch.Loading ? 13 : 11
        }
    }

    Item {
        id: box

        objectName: "diffBox"
        y: conflictNote.height
        width: parent.width
        height: (root.patch?.boxHeight ?? 0) + 16
        visible: root.patch?.content === DiffFilePatch.Lines

        GlassSurface {
            anchors.fill: parent
            radius: 10
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.22)
        }
        FontMetrics {
            id: metrics

            font.family: "monospace"
            font.pixelSize: 11
        }

        ListView {
            id: lines

            objectName: "diffLines"
            anchors.fill: parent
            anchors.margins: 8
            clip: true
            model: root.visible && root.patch ? root.patch.lines : null
            contentWidth: GitViews.diffStackWidth(width + 14, root.patch?.longestTextLength ?? 0, metrics.averageCharacterWidth)
            flickableDirection: Flickable.HorizontalAndVerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            // The keyboard reaches every change: Tab into the lines, the arrows to a line, Return
            // stages (or unstages) its block and Delete reverts it.
            activeFocusOnTab: true
            keyNavigationEnabled: true
            currentIndex: -1
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Diff lines")
            Accessible.description: qsTr("Arrow keys choose a line; Return stages its change, Delete reverts it.")
            onActiveFocusChanged: if (activeFocus && currentIndex < 0)
                currentIndex = root.patch.firstActionRow()
            Keys.onReturnPressed: root.actOnCurrent(false)
            Keys.onEnterPressed: root.actOnCurrent(false)
            Keys.onDeletePressed: root.actOnCurrent(true)
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }
            ScrollBar.horizontal: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            delegate: Item {
                id: cell

                required property int index
                required property string kind
                required property string oldLineNumber
                required property string newLineNumber
                required property string text
                required property string truncationText
                required property string omittedText
                required property bool hasActions
                required property bool isActionInFlight
                required property bool isStaged
                required property bool isConflictMarker
                required property bool startsStagedSection

                width: lines.contentWidth
                height: row.implicitHeight + row.y
                visible: row.visible
                z: row.z

                // The staged blocks come after the unstaged ones, under a heading of their own.
                PlainText {
                    objectName: "stagedHeading"
                    visible: cell.startsStagedSection
                    x: 8
                    height: visible ? 20 : 0
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Staged")
                    color: Theme.accent
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: qsTr("Staged changes")
                }

                DiffLineRowView {
                    id: row

                    y: cell.startsStagedSection ? 20 : 0
                    width: parent.width
                    height: implicitHeight
                    kind: cell.kind
                    oldLineNumber: cell.oldLineNumber
                    newLineNumber: cell.newLineNumber
                    text: cell.text
                    truncationText: cell.truncationText
                    omittedText: cell.omittedText
                    hasActions: cell.hasActions
                    isActionInFlight: cell.isActionInFlight
                    isStaged: cell.isStaged
                    isConflictMarker: cell.isConflictMarker
                    isCurrent: cell.ListView.isCurrentItem && lines.activeFocus
                    // The box's right edge, in the row: the row is as wide as the longest line.
                    visibleRight: lines.contentX - lines.originX + lines.width
                    onStageRequested: root.patch.stageLine(cell.index)
                    onUnstageRequested: root.patch.unstageLine(cell.index)
                    onRevertRequested: root.revert(cell.index)
                }
            }
        }
    }
}
