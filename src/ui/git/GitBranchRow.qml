import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Git

// One local branch in the picker; the current one is marked and cannot be chosen.
AbstractButton {
    id: root

    required property string name
    required property bool isCurrent
    property bool isBusy: false

    signal chosen

    readonly property color tint: isCurrent ? Theme.primaryText : Theme.secondaryText

    enabled: !isCurrent && !isBusy
    hoverEnabled: true
    implicitHeight: label.implicitHeight + 14
    Accessible.role: Accessible.Button
    Accessible.name: name
    onClicked: root.chosen()

    contentItem: Item {}
    background: Rectangle {
        radius: 8
        color: root.hovered && root.enabled ? Theme.hoverFill : "transparent"
    }

    Row {
        id: label

        x: 8
        width: parent.width - 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        GitSymbol {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            name: "point.3.connected.trianglepath.dotted"
            color: root.tint
        }
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            width: label.width - 14 - 14 - 2 * label.spacing
            text: root.name
            color: root.tint
            font.pixelSize: 13
            elide: Text.ElideMiddle
        }
        GitSymbol {
            objectName: "currentBranchMark"
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            visible: root.isCurrent
            name: "checkmark"
            color: root.tint
        }
    }
}
