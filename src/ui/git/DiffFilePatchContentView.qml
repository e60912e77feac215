pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Git

// The diff of one open file: a loading line, a "no diff" line, or a box of bounded height whose
// lines scroll both ways, with stage and revert on the changed lines. Hidden, it builds no rows.
Item {
    id: root

    required property DiffFilePatch patch

    signal discardConfirmationRequested(string question, var discard)

    // Reverts the row's block, asking first when that deletes the whole file.
    function revert(row) {
        const question = root.patch.revertQuestion(row);
        if (question.length === 0)
            root.patch.revertLine(row);
        else
            root.discardConfirmationRequested(question, () => root.patch.revertLine(row));
    }

    implicitHeight: patch.content === DiffFilePatch.Lines ? box.height : message.implicitHeight + 16

    Row {
        id: message

        y: 8
        spacing: 8
        visible: root.patch.content !== DiffFilePatch.Lines

        BusyIndicator {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            visible: root.patch.content === DiffFilePatch.Loading
            running: visible
        }
        PlainText {
            objectName: "patchMessage"
            anchors.verticalCenter: parent.verticalCenter
            text: root.patch.content === DiffFilePatch.Loading ? qsTr("Loading file diff…")
                : root.patch.content === DiffFilePatch.Binary ? qsTr("Binary file: no lines to show.")
                : qsTr("No textual diff available.")
            color: Theme.secondaryText
            font.pixelSize: root.patch.content === DiffFilePatch.Loading ? 13 : 11
        }
    }

    Item {
        id: box

        objectName: "diffBox"
        width: parent.width
        height: root.patch.boxHeight + 16
        visible: root.patch.content === DiffFilePatch.Lines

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
            model: root.visible ? root.patch.lines : null
            contentWidth: GitViews.diffStackWidth(width + 14, root.patch.longestTextLength, metrics.averageCharacterWidth)
            flickableDirection: Flickable.HorizontalAndVerticalFlick
            boundsBehavior: Flickable.StopAtBounds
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
                required property bool hasActions
                required property bool isActionInFlight
                required property bool isStaged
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
                    hasActions: cell.hasActions
                    isActionInFlight: cell.isActionInFlight
                    isStaged: cell.isStaged
                    onStageRequested: root.patch.stageLine(cell.index)
                    onUnstageRequested: root.patch.unstageLine(cell.index)
                    onRevertRequested: root.revert(cell.index)
                }
            }
        }
    }
}
