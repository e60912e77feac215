pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// A read or search group of the timeline ("Read 3 files"): its symbol, label and chevron, and its
// lines while open. Only the label takes clicks; a group without a collapse key does not toggle.
Column {
    id: root

    required property string rowId
    required property string text
    required property string symbol
    required property var details
    required property bool isOpen
    required property bool canToggle

    signal toggled(string rowId)

    spacing: 3

    Row {
        id: label

        spacing: 6

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.symbol.length > 0
            width: 14
            height: 14
            name: root.symbol
            color: Theme.secondaryText
        }
        TimelineLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            wrapMode: Text.NoWrap
        }
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            name: root.isOpen ? "chevron.down" : "chevron.right"
            color: Theme.secondaryText
        }

        Accessible.role: Accessible.Button
        Accessible.name: root.text
        Accessible.description: root.isOpen ? qsTr("expanded") : qsTr("collapsed")
        Accessible.onPressAction: root.toggled(root.rowId)

        TapHandler {
            enabled: root.canToggle
            onTapped: root.toggled(root.rowId)
        }
        HoverHandler {
            enabled: root.canToggle
            cursorShape: Qt.PointingHandCursor
        }
    }
    Repeater {
        model: root.isOpen ? root.details : []

        TimelineLabel {
            required property string modelData

            width: root.width
            text: modelData
        }
    }
}
