import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.RichContent
import Corvane.Ui.Timeline

// One agent run in the conversation: its timeline rows, then once it has finished its final
// message with a copy button (or the plan card of a plan run), and while it works the files it has
// changed and what it is doing. The context menu opens the thinking panel of a finished run. A plan
// run that later conversation overtook shows nothing.
Item {
    id: root

    required property agentRunRecord run
    required property TimelineHost host

    implicitHeight: timeline.isHidden ? 0 : sections.implicitHeight
    visible: !timeline.isHidden
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Agent run, %1").arg(timeline.isLive ? timeline.activityWord : timeline.statusWord)

    AgentRunTimeline {
        id: timeline

        objectName: "agentRunTimeline"
        run: root.run
        host: root.host
    }

    Column {
        id: sections

        width: root.width
        spacing: 12

        TimelineSection {
            width: sections.width
            shown: timeline.showsRows

            TimelineRows {
                width: sections.width
                rows: timeline.rows
                timeline: timeline
            }
        }
        TimelineSection {
            width: sections.width
            shown: timeline.showsSummaryHeader

            Column {
                width: sections.width
                spacing: 6

                StreamingChatMarkdownView {
                    objectName: "finalMessageText"
                    width: sections.width
                    markdown: timeline.finalMessageText
                    isStreaming: timeline.isLive
                    textColor: Theme.primaryText
                    linkColor: Theme.accent
                }
                CopySummaryButton {
                    timeline: timeline
                }
            }
        }
        TimelineSection {
            width: sections.width
            shown: timeline.showsPlanCard

            Item {
                width: sections.width
                height: plan.implicitHeight

                SoftShadow {
                    anchors.fill: parent
                    radius: 20
                    blur: 8
                    offsetY: 2
                    strength: 0.07
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: Theme.windowBackground
                    border.width: 1
                    border.color: TimelineStyle.faded(Theme.secondaryText, 0.14)
                }
                PlanCard {
                    id: plan

                    width: parent.width
                    timeline: timeline
                }
            }
        }
        TimelineSection {
            width: sections.width
            shown: timeline.showsLiveActivityHeader

            Column {
                width: sections.width
                spacing: 8

                AgentRunFileBadge {
                    visible: timeline.showsFileBadge
                    filesText: timeline.fileBadgeText
                    additions: timeline.fileBadgeAdditions
                    deletions: timeline.fileBadgeDeletions
                }
                ShimmeringThinkingText {
                    text: timeline.activityWord
                }
            }
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: timeline.showsThinkingMenuItem
        onTapped: menu.popup()
    }
    Menu {
        id: menu

        palette.window: "#2c2c30"
        palette.windowText: Theme.primaryText
        palette.light: "#3a3a40"
        palette.mid: "#3a3a40"

        MenuItem {
            objectName: "showThinkingMenuItem"
            text: qsTr("Show Thinking")
            icon.source: "qrc:/Corvane/Ui/Timeline/symbols/brain.svg"
            icon.width: 14
            icon.height: 14
            icon.color: Theme.primaryText
            onTriggered: timeline.showsReasoningPanel = true
        }
    }
    Popup {
        id: thinking

        y: Math.min(root.height, 24)
        padding: 0
        modal: false
        focus: true
        visible: timeline.showsReasoningPanel
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: timeline.showsReasoningPanel = false
        background: Item {}

        ThinkingPanel {
            timeline: timeline
            onCloseRequested: timeline.showsReasoningPanel = false
        }
    }
}
