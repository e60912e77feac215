import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.RichContent
import Corvane.Ui.Timeline

// One agent run in the conversation: its timeline rows, then once it has finished its final
// message with a copy button (or the plan card of a plan run), and while it works the files it has
// changed and what it is doing. The context menu opens the thinking panel of a finished run. A plan
// run that later conversation overtook shows nothing. The card's item, given the run and the
// window's timeline services, makes the run's timeline (`runTimeline`) that the sections bind to.
AgentRunCardItem {
    id: root

    implicitHeight: root.runTimeline.isHidden ? 0 : sections.implicitHeight
    visible: !root.runTimeline.isHidden
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Agent run, %1").arg(root.runTimeline.isLive ? root.runTimeline.activityWord
        : root.runTimeline.statusWord)

    Column {
        id: sections

        width: root.width
        spacing: 12

        TimelineSection {
            width: sections.width
            shown: root.runTimeline.showsRows

            TimelineRows {
                width: sections.width
                rows: root.runTimeline.rows
                timeline: root.runTimeline
            }
        }
        TimelineSection {
            width: sections.width
            shown: root.runTimeline.showsSummaryHeader

            Column {
                width: sections.width
                spacing: 6

                StreamingChatMarkdownView {
                    objectName: "finalMessageText"
                    width: sections.width
                    markdown: root.runTimeline.finalMessageText
                    isStreaming: root.runTimeline.isLive
                    textColor: Theme.primaryText
                    linkColor: Theme.accent
                }
                CopySummaryButton {
                    timeline: root.runTimeline
                }
            }
        }
        TimelineSection {
            id: planSection

            width: sections.width
            shown: root.runTimeline.showsPlanCard

            // The sections a finished run rarely shows are made while they show. (Qt 6.4 cannot
            // make a bound component from a loader, so these reach the view's ids by name.)
            // qmllint disable unqualified
            Loader {
                width: sections.width
                active: planSection.visible

                sourceComponent: Item {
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
                        timeline: root.runTimeline
                    }
                }
            }
            // qmllint enable unqualified
        }
        TimelineSection {
            id: activitySection

            width: sections.width
            shown: root.runTimeline.showsLiveActivityHeader

            // qmllint disable unqualified
            Loader {
                width: sections.width
                active: activitySection.visible

                sourceComponent: Column {
                    width: sections.width
                    spacing: 8

                    AgentRunFileBadge {
                        visible: root.runTimeline.showsFileBadge
                        filesText: root.runTimeline.fileBadgeText
                        additions: root.runTimeline.fileBadgeAdditions
                        deletions: root.runTimeline.fileBadgeDeletions
                    }
                    ShimmeringThinkingText {
                        text: root.runTimeline.activityWord
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: root.runTimeline.showsThinkingMenuItem
        onTapped: {
            menuLoader.active = true;
            (menuLoader.item as Menu).popup();
        }
    }
    // The menu and the thinking panel are made when first asked for: a thread shows many runs, and
    // the panel would otherwise make every row of each run a second time.
    // qmllint disable unqualified
    Loader {
        id: menuLoader

        active: false

        sourceComponent: Menu {
            parent: root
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
                onTriggered: root.runTimeline.showsReasoningPanel = true
            }
        }
    }
    Loader {
        active: root.runTimeline.showsReasoningPanel

        sourceComponent: Popup {
            parent: root
            y: Math.min(root.height, 24)
            padding: 0
            modal: false
            focus: true
            visible: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            onClosed: root.runTimeline.showsReasoningPanel = false
            background: Item {}

            ThinkingPanel {
                timeline: root.runTimeline
                onCloseRequested: root.runTimeline.showsReasoningPanel = false
            }
        }
    }
    // qmllint enable unqualified
}
