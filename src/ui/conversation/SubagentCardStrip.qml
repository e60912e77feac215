pragma ComponentBehavior: Bound
import QtQuick
import Corvane.ViewModel

// The row of subagent cards above the composer while the run in this conversation has subagents
// at work; it takes no height without them.
Item {
    id: root

    required property SubagentCardModel cards

    implicitHeight: root.cards.count > 0 ? strip.height + 8 : 0
    visible: root.cards.count > 0

    ListView {
        id: strip

        objectName: "subagentCardStrip"
        width: root.width
        height: 52
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.cards

        delegate: SubagentCard {}
    }
}
