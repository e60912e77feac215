pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Timeline
import Corvane.Ui.WebTranscript

// The card a run's reasoning pill opens: how long the run has worked and what it does now, then its
// reasoning rows with their details and the subagents it spawned. A subagent's name asks the owner
// to open its conversation (`subagentOpenRequested`), as a subagent chip of the page does. Rows the
// user opens or closes stay so while the card is open.
RunCardChrome {
    id: root

    required property agentRunRecord run
    required property bool isLive
    required property spawnedSubagentList spawnedSubagents
    // Set by the popover layer that shows the card.
    property string runID
    // The window's now, that a live run's time counts to: the owner sets it as it makes the card
    // and again at each `ticked`, every second while the card shows.
    property date now

    property string hoveredAgentID: ""

    signal subagentOpenRequested(string threadID)
    signal ticked

    function openSubchat(threadID: string) {
        root.hoveredAgentID = "";
        root.subagentOpenRequested(threadID);
    }

    // As tall as what it shows: the header and the rows (or the line that says there are none),
    // inside the frame's margins; the layer that places the card caps it.
    implicitHeight: 32 + header.implicitHeight + 12
                    + Math.ceil(reasoning.count > 0 ? rows.contentHeight : emptyState.implicitHeight)

    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Reasoning")

    RunReasoningCardModel {
        id: reasoning

        run: root.run
        isLive: root.isLive
        spawnedSubagents: root.spawnedSubagents
        now: root.now
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            id: header

            Layout.fillWidth: true
            spacing: 9

            SymbolIcon {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 14
                name: "brain"
                color: Theme.primaryText
            }
            PlainText {
                objectName: "workedDuration"
                text: reasoning.workedDuration
                font.pixelSize: TimelineStyle.bodySize
                color: Theme.primaryText

                Timer {
                    interval: 1000
                    repeat: true
                    running: root.visible
                    onTriggered: root.ticked()
                }
            }
            Item {
                Layout.fillWidth: true
            }
            PlainText {
                visible: reasoning.working
                text: reasoning.activityWord
                font.pixelSize: TimelineStyle.captionSize
                font.weight: Font.Medium
                color: Theme.secondaryText
            }
        }
        Row {
            id: emptyState

            Layout.alignment: Qt.AlignHCenter
            visible: reasoning.count === 0
            spacing: 8

            BusyIndicator {
                width: 16
                height: 16
                visible: reasoning.working
                running: visible
            }
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                visible: !reasoning.working
                name: "checkmark.circle"
                color: Theme.secondaryText
            }
            PlainText {
                text: reasoning.working ? qsTr("Waiting for reasoning…") : qsTr("No reasoning details were recorded.")
                font.pixelSize: TimelineStyle.subheadlineSize
                color: Theme.secondaryText
            }
        }
        ListView {
            id: rows

            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: reasoning.count > 0
            clip: true
            spacing: 10
            model: reasoning
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: rows.contentHeight > rows.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            delegate: ReasoningCardRow {
                width: rows.width - 12
                hoveredAgentID: root.hoveredAgentID
                onToggled: rowID => reasoning.toggleRow(rowID)
                onSubagentHoverChanged: (subagentID, hovering) => {
                    if (hovering)
                        root.hoveredAgentID = subagentID;
                    else
                        root.hoveredAgentID = "";
                }
                onSubagentOpenRequested: subagentID => root.openSubchat(subagentID)
            }
        }
        Item {
            Layout.fillHeight: true
            visible: reasoning.count === 0
        }
    }
}
