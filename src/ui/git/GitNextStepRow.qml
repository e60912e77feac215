import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Git

// One next step of the GitHub sheet: dimmed, not selectable and saying why in its tooltip when it
// cannot be taken; checked when selected. A divider separates it from the row above.
Item {
    id: root

    required property int index
    required property string step
    required property string title
    required property string symbol
    required property bool isAvailable
    required property bool isSelected
    required property string unavailableReason
    property bool isBusy: false

    signal chosen(string step)

    readonly property color tint: isAvailable ? Theme.primaryText : Theme.secondaryText

    implicitHeight: label.implicitHeight + 20
    PlainToolTip {
        visible: hover.containsMouse && root.unavailableReason.length > 0
        delay: 400
        text: root.unavailableReason
    }

    // Under the button, which takes no pointer while disabled.
    MouseArea {
        id: hover

        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    AbstractButton {
        id: button

        objectName: "stepButton"
        anchors.fill: parent
        enabled: root.isAvailable && !root.isBusy
        // Disabled, it would still take the hover from the area below.
        hoverEnabled: enabled
        Accessible.role: Accessible.RadioButton
        Accessible.name: root.title
        Accessible.description: root.unavailableReason
        Accessible.checked: root.isSelected
        onClicked: root.chosen(root.step)

        contentItem: Item {}
        background: Rectangle {
            radius: 12
            color: button.hovered && button.enabled ? Theme.hoverFill : "transparent"
        }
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
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            width: label.width - 22 - 16 - 2 * label.spacing
            text: root.title
            color: root.tint
            font.pixelSize: 13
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
