import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Notch
import Corvane.Ui.Deck

// One chat beside the notch pill: its project's letter on a disc, a sweeping ring while it works,
// a mark on the rim while it waits for the user or finished unseen, and a close control on hover
// for a finished one. A click opens the chat.
ScaleOnPressButton {
    id: root

    required property string chatId
    required property string monogram
    required property string accessibleLabel
    required property int status
    required property int badge
    required property string energyTint
    required property bool showsDismissControl
    required property real diameter

    signal hoverChanged(bool inside)
    signal dismissRequested()

    pressedScale: 0.94
    pressedOpacity: 0.8
    duration: 0.09
    hoverEnabled: true
    implicitWidth: root.diameter
    implicitHeight: root.diameter
    Accessible.role: Accessible.Button
    Accessible.name: root.accessibleLabel
    onHoveredChanged: root.hoverChanged(root.hovered)

    background: Rectangle {
        radius: root.diameter / 2
        color: Qt.rgba(0.11, 0.11, 0.12, 0.96)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, root.hovered ? 0.26 : 0.14)
    }
    contentItem: Text {
        text: root.monogram
        color: "white"
        font.pixelSize: root.diameter * 0.4
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }

    ChatDeckWorkingBorder {
        anchors.fill: parent
        visible: root.status === ChatDeckCardModel.Working
        energyTint: root.energyTint
        radius: root.diameter / 2
        bare: true
        lineWidth: 2
        sweepPeriod: 3.2
    }

    // The rim's mark: green for a finished run, orange for an approval, blue for a question.
    Rectangle {
        visible: root.badge !== NotchFloatingChatModel.NoBadge
        width: 10
        height: 10
        radius: 5
        x: root.diameter - width
        y: 0
        border.width: 1.5
        border.color: "#1c1c1e"
        color: root.badge === NotchFloatingChatModel.CompletedBadge ? "#30d158"
            : root.badge === NotchFloatingChatModel.ApprovalBadge ? Theme.systemOrange : Theme.systemBlue
    }

    ToolButton {
        objectName: "notchCircleDismiss:" + root.chatId
        visible: root.showsDismissControl
        width: 16
        height: 16
        x: -2
        y: -2
        padding: 2
        Accessible.name: qsTr("Dismiss")
        icon.source: NotchViews.symbol("xmark")
        icon.color: "white"
        background: Rectangle { radius: 8; color: "#3a3a3c" }
        onClicked: root.dismissRequested()
    }
}
