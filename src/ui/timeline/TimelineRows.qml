pragma ComponentBehavior: Bound
import QtQuick
import Qt.labs.qmlmodels
import Corvane.Ui.Timeline

// The rows of a run's timeline, each drawn by the view its kind calls for; the main list and the
// thinking panel both use it, so an open group or diff is open in both.
Column {
    id: root

    required property TimelineRowModel rows
    required property AgentRunTimeline timeline

    spacing: 7

    Repeater {
        model: root.rows

        delegate: DelegateChooser {
            role: "viewKind"

            DelegateChoice {
                roleValue: TimelineRowModel.SpawnedAgent

                SpawnedAgentRow {
                    width: root.width
                }
            }
            DelegateChoice {
                roleValue: TimelineRowModel.LiveGroup

                TimelineGroupRow {
                    width: root.width
                    onToggled: rowId => root.timeline.toggleGroup(rowId)
                }
            }
            DelegateChoice {
                roleValue: TimelineRowModel.FinishedGroup

                TimelineGroupRow {
                    width: root.width
                    onToggled: rowId => root.timeline.toggleGroup(rowId)
                }
            }
            DelegateChoice {
                roleValue: TimelineRowModel.TerminalCommands

                TerminalCommandRow {
                    width: root.width
                    onToggled: rowId => root.timeline.toggleTerminalRow(rowId)
                }
            }
            DelegateChoice {
                roleValue: TimelineRowModel.FinalMessageDivider

                FinalMessageDivider {
                    width: root.width
                }
            }
            DelegateChoice {
                roleValue: TimelineRowModel.EditedFile

                EditedFileRow {
                    width: root.width
                    onToggled: (key, path) => root.timeline.toggleInlineDiff(key, path)
                }
            }
            DelegateChoice {
                roleValue: TimelineRowModel.WorkedEditedFile

                EditedFileRow {
                    width: root.width
                    onToggled: (key, path) => root.timeline.toggleInlineDiff(key, path)
                }
            }
            DelegateChoice {
                roleValue: TimelineRowModel.Markdown

                TimelineMarkdownRow {
                    width: root.width
                }
            }
            DelegateChoice {
                roleValue: TimelineRowModel.Icon

                TimelineIconRow {
                    width: root.width
                }
            }
            DelegateChoice {
                Item {
                    visible: false
                }
            }
        }
    }
}
