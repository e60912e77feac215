import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Git

// A button with a title and an optional leading symbol: plain, bordered, or prominent (filled with
// the accent), showing a small spinner instead of its label while busy.
AbstractButton {
    id: root

    property string symbol
    // Filled with the accent; else bordered, or nothing but the label when plain.
    property bool prominent: false
    property bool plain: false
    property bool busy: false
    property color tint: prominent ? "white" : Theme.primaryText

    hoverEnabled: true
    leftPadding: plain ? 4 : 12
    rightPadding: leftPadding
    topPadding: 5
    bottomPadding: 5
    implicitWidth: Math.max(implicitContentWidth + leftPadding + rightPadding, 28)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.role: Accessible.Button
    Accessible.name: text

    background: Rectangle {
        radius: 7
        opacity: root.enabled ? 1 : 0.45
        color: root.prominent ? (root.pressed ? Qt.darker(Theme.accent, 1.2) : Theme.accent)
            : !root.plain ? (root.hovered ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(1, 1, 1, 0.1))
            : (root.hovered && root.enabled ? Theme.hoverFill : "transparent")
    }
    contentItem: Item {
        implicitWidth: root.busy ? 16 : label.implicitWidth
        implicitHeight: Math.max(16, label.implicitHeight)
    }

    BusyIndicator {
        anchors.centerIn: parent
        width: 16
        height: 16
        visible: root.busy
        running: root.busy
    }
    Row {
        id: label

        anchors.centerIn: parent
        spacing: 6
        visible: !root.busy
        opacity: root.enabled ? 1 : 0.5

        GitSymbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.symbol.length > 0
            width: 13
            height: 13
            name: root.symbol
            color: root.tint
        }
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.tint
            font.pixelSize: 13
            font.weight: Font.Medium
        }
    }
}
