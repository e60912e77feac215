import QtQuick
import Corvane.Ui.Timeline

// "Spawned <name> (<type>)": a subagent the run started, its name in the agent's colour with its
// info card on hover.
Row {
    id: root

    required property string agentName
    required property string agentColor
    required property string agentType
    required property string agentModel
    required property string agentDescription

    spacing: 6

    TimelineLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Spawned")
        wrapMode: Text.NoWrap
    }
    InlineHoverableAgentName {
        objectName: "spawnedAgentName"
        anchors.verticalCenter: parent.verticalCenter
        name: root.agentName
        agentColor: root.agentColor
        agentType: root.agentType
        model: root.agentModel
        agentDescription: root.agentDescription
    }
    TimelineLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: "(" + root.agentType + ")"
        wrapMode: Text.NoWrap
    }
}
