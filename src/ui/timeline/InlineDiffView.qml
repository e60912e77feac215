pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// The run's diff of a file under its open row: "Too large to render inline", a loading line, at most
// 170 lines in a box 120 to 320 high that scrolls both ways, or "Inline diff unavailable for this
// file.".
Item {
    id: root

    required property int diffState
    required property InlineDiffModel diffLines
    required property int diffLineCount

    implicitHeight: root.diffState === TimelineRowModel.DiffLines ? InlineDiffLayout.boxHeight(root.diffLineCount)
        : root.diffState === TimelineRowModel.DiffLoading ? loading.implicitHeight + 12 : note.implicitHeight

    Text {
        id: note

        visible: root.diffState === TimelineRowModel.DiffTooLarge || root.diffState === TimelineRowModel.DiffUnavailable
        text: root.diffState === TimelineRowModel.DiffTooLarge ? qsTr("Too large to render inline")
            : qsTr("Inline diff unavailable for this file.")
        font.pixelSize: TimelineStyle.captionSize
        color: Theme.secondaryText
    }
    Row {
        id: loading

        y: 6
        visible: root.diffState === TimelineRowModel.DiffLoading
        spacing: 6

        BusyIndicator {
            width: 14
            height: 14
            running: loading.visible
        }
        Text {
            text: qsTr("Loading inline diff…")
            font.pixelSize: TimelineStyle.captionSize
            color: Theme.secondaryText
        }
    }
    Flickable {
        id: box

        x: 10
        width: root.width - 10
        height: root.height
        visible: root.diffState === TimelineRowModel.DiffLines
        clip: true
        contentWidth: lines.width
        contentHeight: lines.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: lines

            width: Math.max(InlineDiffLayout.contentWidth(box.width), childrenRect.width)

            Repeater {
                model: root.diffLines

                DiffLineRow {
                    width: lines.width
                }
            }
        }
    }
}
