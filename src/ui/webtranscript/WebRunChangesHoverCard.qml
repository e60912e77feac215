pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Timeline
import Corvane.Ui.WebTranscript

// The card a run's changes pill opens: how many files the run changed and how many lines, the undo
// or redo of all of them, and each file with its inline diff. Diffs are loaded and held by the
// window's timeline host; undo and redo are the window's (`actionRequested`).
RunCardChrome {
    id: root

    required property agentRunRecord run
    required property TimelineHost host
    // The window's undo or redo of this run in flight: "undo", "redo" or empty.
    required property string inFlightAction
    // Set by the popover layer that shows the card.
    property string runID
    // The "<run id>|<path>" keys of the files whose diff was copied a moment ago.
    property var copiedKeys: []

    signal actionRequested(string action)
    signal copyRequested(string filePath)

    Accessible.role: Accessible.Dialog
    Accessible.name: changes.title

    RunChangesCardModel {
        id: changes

        run: root.run
        host: root.host
        inFlightAction: root.inFlightAction
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 9

            SymbolIcon {
                Layout.preferredWidth: 13
                Layout.preferredHeight: 13
                name: "doc.text"
                color: Theme.primaryText
            }
            PlainText {
                objectName: "changesTitle"
                text: changes.title
                font.pixelSize: TimelineStyle.bodySize
                font.weight: Font.Medium
                color: Theme.primaryText
            }
            PlainText {
                text: "+" + changes.additions
                font.pixelSize: TimelineStyle.bodySize
                color: TimelineStyle.green
            }
            PlainText {
                text: "-" + changes.deletions
                font.pixelSize: TimelineStyle.bodySize
                color: TimelineStyle.red
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }
            RunChangesActionControl {
                control: changes.actionControl
                onActionRequested: action => root.actionRequested(action)
            }
        }
        Text {
            visible: changes.count === 0
            text: qsTr("No file changes were recorded.")
            font.pixelSize: TimelineStyle.subheadlineSize
            color: Theme.secondaryText
        }
        ListView {
            id: files

            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: changes.count > 0
            clip: true
            spacing: 2
            model: changes
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: files.contentHeight > files.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            delegate: RunChangesFileRow {
                width: files.width - 12
                isCopied: root.copiedKeys.indexOf(expansionKey) >= 0
                onToggled: expansionKey => changes.toggleInlineDiff(expansionKey)
                onCopyRequested: filePath => root.copyRequested(filePath)
            }
        }
        PlainText {
            objectName: "moreFiles"
            visible: changes.moreFilesText.length > 0
            text: changes.moreFilesText
            font.pixelSize: TimelineStyle.subheadlineSize
            color: Theme.secondaryText
        }
        Item {
            Layout.fillHeight: true
            visible: changes.count === 0
        }
    }
}
