pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// The current run's background agents above the composer: collapsed, a capsule with the ring of
// finished agents and "3 background agents"; expanded, each agent with a check when finished, its
// name (with its description on hover), its type, its activity (shimmering while it works) and
// "Open" when it has a thread of its own. "Open" asks the caller (`openRequested` with the thread id).
ComposerCollapsibleCard {
    id: root

    required property ComposerSubagentListModel subagents
    signal openRequested(string threadId)

    completed: root.subagents.completedCount
    total: root.subagents.count
    headerText: ComposerCardWords.subagentHeaderText(root.subagents.count)
    headerAccessibleName: ComposerCardWords.subagentAccessibilityLabel(root.subagents.count, root.subagents.completedCount)
    expandHint: qsTr("Expands the background agent list")
    collapseHint: qsTr("Collapses the background agent list")
    listTopInset: 10


    Column {
        width: parent.width
        spacing: 8

        Repeater {
            model: root.subagents

            Item {
                id: agent

                required property string subagentId
                required property string threadId
                required property string displayName
                required property string agentType
                required property color agentColor
                required property bool isBusy
                required property string activityText
                required property bool isLive
                required property string modelDisplayName
                required property string agentDescription

                width: parent.width
                height: Math.max(20, row.implicitHeight)

                Row {
                    id: row

                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8

                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !agent.isBusy
                        name: "checkmark.circle.fill"
                        color: agent.agentColor
                        width: 13
                        height: 13
                    }
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        HoverableAgentNameLabel {
                            name: agent.displayName
                            color: agent.agentColor
                            agentType: agent.agentType
                            modelDisplayName: agent.modelDisplayName
                            agentDescription: agent.agentDescription
                        }
                        PlainText {
                            text: qsTr("(%1)").arg(agent.agentType)
                            color: Theme.secondaryText
                            font.pixelSize: 13
                        }
                    }
                    Item {
                        anchors.verticalCenter: parent.verticalCenter
                        width: activity.implicitWidth
                        height: activity.implicitHeight

                        PlainText {
                            id: activity

                            objectName: "subagentActivity"
                            text: agent.activityText
                            color: agent.isLive ? Theme.primaryText : Theme.secondaryText
                            font.pixelSize: 13
                        }
                        ShimmerLoop {
                            anchors.fill: activity
                            target: activity
                            active: agent.isLive && !MotionPreferences.reduceMotion
                        }
                    }
                }
                T.AbstractButton {
                    objectName: "subagentOpen"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: agent.threadId.length > 0
                    implicitWidth: openLabel.implicitWidth
                    implicitHeight: openLabel.implicitHeight
                    Accessible.name: openLabel.text
                    onClicked: root.openRequested(agent.threadId)
                    Text {
                        id: openLabel
                        text: qsTr("Open")
                        color: Theme.secondaryText
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }
}
