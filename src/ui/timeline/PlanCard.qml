import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// The plan a plan-mode run produced, as markdown: in full when short; in a scroll box 340 high
// (620 expanded) with a fade and "Expand plan" when long; with the copy button below once the run
// has finished.
Column {
    id: root

    required property AgentRunTimeline timeline
    readonly property bool expanded: root.timeline.isPlanCardExpanded

    Item {
        width: root.width
        height: badge.height + 20

        Rectangle {
            id: badge

            x: 14
            y: 14
            width: badgeText.implicitWidth + 20
            height: badgeText.implicitHeight + 10
            radius: height / 2
            color: TimelineStyle.faded(Theme.secondaryText, 0.12)

            Text {
                id: badgeText

                anchors.centerIn: parent
                text: qsTr("Plan")
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.secondaryText
            }
        }
    }
    TimelineMarkdownText {
        x: 16
        width: root.width - 32
        visible: !root.timeline.isLongPlan
        markdown: root.timeline.isLongPlan ? "" : root.timeline.planText
        bottomPadding: 16
        topPadding: 16
    }
    Item {
        visible: root.timeline.isLongPlan
        width: root.width
        height: root.expanded ? 620 : 340

        Behavior on height {
            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }

        ScrollView {
            id: scroller

            anchors.fill: parent
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            TimelineMarkdownText {
                x: 16
                width: scroller.availableWidth - 32
                markdown: root.timeline.isLongPlan ? root.timeline.planText : ""
                bottomPadding: root.expanded ? 16 : 42
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 110
            visible: !root.expanded
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: TimelineStyle.faded(Theme.windowBackground, 0.96) }
            }
        }
        PlanToggleButton {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 12
            anchors.bottomMargin: 10
            visible: !root.expanded
            title: qsTr("Expand plan")
            onClicked: root.timeline.togglePlanCardExpanded()
        }
    }
    Item {
        visible: root.timeline.isLongPlan && root.expanded
        width: root.width
        height: showLess.height + 10

        PlanToggleButton {
            id: showLess

            anchors.right: parent.right
            anchors.rightMargin: 12
            title: qsTr("Show less")
            onClicked: root.timeline.togglePlanCardExpanded()
        }
    }
    Rectangle {
        visible: !root.timeline.isLive
        width: root.width
        height: 1
        color: TimelineStyle.faded(Theme.separator, 0.5)
    }
    Item {
        visible: !root.timeline.isLive
        width: root.width
        height: copy.height + 20

        CopySummaryButton {
            id: copy

            x: 12
            y: 10
            timeline: root.timeline
        }
    }
}
