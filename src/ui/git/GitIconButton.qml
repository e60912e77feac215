import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Git

// A plain button showing one symbol, with its tooltip as its accessible name; Space presses it.
AbstractButton {
    id: root

    property string symbol
    property string tooltip
    property string accessibleName: tooltip
    property real symbolSize: 14
    property real weight: 1
    property color tint: Theme.primaryText

    implicitWidth: symbolSize + 12
    implicitHeight: symbolSize + 12
    hoverEnabled: true
    // Reached by Tab; a click leaves the focus where it was.
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    PlainToolTip {
        visible: root.hovered && root.tooltip.length > 0
        delay: 600
        text: root.tooltip
    }

    background: Rectangle {
        radius: 6
        color: root.hovered && root.enabled ? Theme.hoverFill : "transparent"
    }
    contentItem: Item {
        GitSymbol {
            anchors.centerIn: parent
            width: root.symbolSize
            height: root.symbolSize
            name: root.symbol
            color: root.tint
            weight: root.weight
            opacity: root.enabled ? 1 : 0.4
        }
    }
}
