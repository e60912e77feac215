import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Git

// One next step of the GitHub sheet: dimmed and not selectable when it cannot be taken, checked
// when selected. A divider separates it from the row above.
AbstractButton {
    id: root

    required property int index
    required property string step
    required property string title
    required property string symbol
    required property bool isAvailable
    required property bool isSelected
    property bool isBusy: false

    signal chosen(string step)

    readonly property color tint: isAvailable ? Theme.primaryText : Theme.secondaryText

    enabled: isAvailable && !isBusy
    hoverEnabled: true
    implicitHeight: label.implicitHeight + 20
    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    Accessible.checked: isSelected
    onClicked: root.chosen(root.step)

    contentItem: Item {}
    background: Rectangle {
        radius: 12
        color: root.hovered && root.enabled ? Theme.hoverFill : "transparent"
    }

    Rectangle {
        width: parent.width
        height: 1
        visible: root.index > 0
        color: Theme.separator
    }
    Row {
        id: label

        x: 12
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        opacity: root.isAvailable ? 1 : 0.62

        Item {
            width: 22
            height: 16
            anchors.verticalCenter: parent.verticalCenter

            GitSymbol {
                anchors.centerIn: parent
                width: 15
                height: 15
                name: root.symbol
                color: root.tint
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: label.width - 22 - 16 - 2 * label.spacing
            text: root.title
            color: root.tint
            font.pixelSize: 13
            textFormat: Text.PlainText
        }
        GitSymbol {
            objectName: "selectedStepMark"
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            visible: root.isSelected
            name: "checkmark"
            color: Theme.accent
        }
    }
}
