pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Timeline
import Corvane.Ui.WebTranscript

// One row of the reasoning card: its symbol and text (or the spawned subagent), a chevron when it
// has details, and the details while it is open. The whole line toggles a row with details.
ColumnLayout {
    id: root

    required property string rowID
    required property string text
    required property var details
    required property bool isError
    required property string symbolName
    required property bool hasDetails
    required property bool isExpanded
    required property string subagentID
    required property string subagentNickname
    required property string subagentAgentType
    required property string subagentColor
    required property string subagentModel
    required property string subagentDescription
    required property string hoveredAgentID

    signal toggled(string rowID)
    signal subagentHoverChanged(string subagentID, bool hovering)
    signal subagentOpenRequested(string subagentID, string nickname)

    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        spacing: 9
        Accessible.role: root.hasDetails ? Accessible.Button : Accessible.StaticText
        Accessible.name: root.text
        Accessible.description: root.hasDetails ? (root.isExpanded ? qsTr("Expanded") : qsTr("Collapsed")) : ""
        Accessible.onPressAction: if (root.hasDetails)
            root.toggled(root.rowID)

        SymbolIcon {
            Layout.preferredWidth: 14
            Layout.preferredHeight: 11
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            visible: root.symbolName.length > 0
            name: root.symbolName
            color: root.isError ? Theme.destructive : Theme.secondaryText
        }
        SpawnedSubagentLine {
            visible: root.symbolName.length > 0 && root.subagentID.length > 0
            subagentID: root.subagentID
            nickname: root.subagentNickname
            agentType: root.subagentAgentType
            colorHex: root.subagentColor
            model: root.subagentModel
            agentDescription: root.subagentDescription
            isHovered: root.hoveredAgentID.length > 0 && root.hoveredAgentID === root.subagentID
            onHoverChanged: (subagentID, hovering) => root.subagentHoverChanged(subagentID, hovering)
            onOpenRequested: (subagentID, nickname) => root.subagentOpenRequested(subagentID, nickname)
        }
        TextEdit {
            Layout.fillWidth: !root.hasDetails
            Layout.maximumWidth: root.width - 60
            visible: !(root.symbolName.length > 0 && root.subagentID.length > 0)
            text: root.text
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: TimelineStyle.subheadlineSize
            color: root.symbolName.length === 0 ? Theme.secondaryText : root.isError ? Theme.destructive
                                                                                      : Theme.primaryText
        }
        SymbolIcon {
            Layout.preferredWidth: 9
            Layout.preferredHeight: 9
            visible: root.hasDetails
            name: "chevron.right"
            color: Theme.secondaryText
            rotation: root.isExpanded ? 90 : 0
        }
        Item {
            Layout.fillWidth: true
        }
        TapHandler {
            enabled: root.hasDetails
            onTapped: root.toggled(root.rowID)
        }
    }
    Repeater {
        model: root.isExpanded ? root.details : []

        TextEdit {
            required property string modelData

            Layout.fillWidth: true
            Layout.leftMargin: 23
            text: modelData
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: TimelineStyle.captionSize
            color: Theme.secondaryText
        }
    }
}
