pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Timeline
import Corvane.Ui.WebTranscript

// One edited file of the changes card: "Edited <name> +a -d", which opens the file's inline diff
// below it: "Too large to render inline", a loading line, the diff's lines (at most 170, 18 high
// each, in an area 60 to 220 high) or "Inline diff unavailable for this file."; its copy button
// copies the file's unified diff and shows a check mark for a moment after.
Column {
    id: root

    required property string expansionKey
    required property string displayName
    required property real additions
    required property real deletions
    required property bool isExpanded
    required property int diffState
    required property InlineDiffModel diffLines
    required property int diffHeight
    required property string filePath
    // The file's diff was copied a moment ago.
    property bool isCopied: false

    signal toggled(string expansionKey)
    signal copyRequested(string filePath)

    topPadding: 2
    bottomPadding: 2
    spacing: 6

    Row {
        width: root.width
        spacing: 8
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Edited %1").arg(root.displayName)
        Accessible.description: root.isExpanded ? qsTr("Expanded") : qsTr("Collapsed")
        Accessible.onPressAction: root.toggled(root.expansionKey)

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 9
            height: 9
            name: "chevron.right"
            color: Theme.secondaryText
            rotation: root.isExpanded ? 90 : 0
        }
        Text {
            text: qsTr("Edited")
            font.pixelSize: TimelineStyle.subheadlineSize
            color: Theme.secondaryText
        }
        PlainText {
            width: Math.min(implicitWidth, root.width - 160)
            text: root.displayName
            elide: Text.ElideMiddle
            font.pixelSize: TimelineStyle.subheadlineSize
            font.weight: Font.Medium
            color: TimelineStyle.blue
        }
        PlainText {
            text: "+" + root.additions
            font.pixelSize: TimelineStyle.subheadlineSize
            color: TimelineStyle.green
        }
        PlainText {
            text: "-" + root.deletions
            font.pixelSize: TimelineStyle.subheadlineSize
            color: TimelineStyle.red
        }
        TapHandler {
            onTapped: root.toggled(root.expansionKey)
        }
        AbstractButton {
            objectName: "copyDiffButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.text: root.isCopied ? qsTr("Copied") : qsTr("Copy diff")
            Accessible.role: Accessible.Button
            Accessible.name: root.isCopied ? qsTr("Diff copied") : qsTr("Copy diff of %1").arg(root.displayName)
            Accessible.onPressAction: root.copyRequested(root.filePath)
            onClicked: root.copyRequested(root.filePath)

            contentItem: SymbolIcon {
                name: root.isCopied ? "checkmark" : "doc.on.doc"
                color: root.isCopied ? TimelineStyle.green : Theme.secondaryText
            }
        }
    }
    Item {
        x: 17
        width: root.width - 17
        height: root.diffState === RunChangesCardModel.Lines ? root.diffHeight : diffNote.implicitHeight + 12
        visible: root.isExpanded

        Row {
            id: diffNote

            y: 6
            visible: root.diffState !== RunChangesCardModel.Lines
            spacing: 6

            BusyIndicator {
                width: 14
                height: 14
                visible: root.diffState === RunChangesCardModel.Loading
                running: visible
            }
            Text {
                text: root.diffState === RunChangesCardModel.TooLarge ? qsTr("Too large to render inline")
                    : root.diffState === RunChangesCardModel.Loading ? qsTr("Loading inline diff…")
                    : qsTr("Inline diff unavailable for this file.")
                font.pixelSize: TimelineStyle.captionSize
                color: Theme.secondaryText
            }
        }
        Flickable {
            id: diffArea

            anchors.fill: parent
            visible: root.diffState === RunChangesCardModel.Lines
            clip: true
            contentWidth: Math.max(width, lines.implicitWidth)
            contentHeight: lines.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.horizontal: ScrollBar {}
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: lines

                Repeater {
                    model: root.diffLines

                    DiffLineRow {
                        width: Math.max(implicitWidth, diffArea.width)
                    }
                }
            }
        }
    }
}
