import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// Copies the run's summary (or its plan); shows a check mark for a moment after a copy.
ScaleOnPressButton {
    id: root

    required property AgentRunTimeline timeline

    pressedScale: 0.9
    pressedOpacity: 1
    duration: 0.2
    padding: 6
    onClicked: root.timeline.copySummary()

    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: root.timeline.hasCopiedSummary ? qsTr("Copied") : qsTr("Copy summary")
    Accessible.role: Accessible.Button
    Accessible.name: root.timeline.hasCopiedSummary ? qsTr("Summary copied") : qsTr("Copy summary")
    Accessible.onPressAction: root.timeline.copySummary()

    background: Item {
        GlassSurface {
            anchors.fill: parent
            radius: 8
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: TimelineStyle.faded(Theme.secondaryText, 0.22)
        }
    }
    contentItem: SymbolIcon {
        implicitWidth: 13
        implicitHeight: 13
        name: root.timeline.hasCopiedSummary ? "checkmark" : "doc.on.doc"
        color: Theme.secondaryText
    }
}
