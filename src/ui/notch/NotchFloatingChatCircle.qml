import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Notch
import Corvane.Ui.Deck

// One chat beside the notch pill: its project's letter on a disc, a sweeping ring while it works,
// a mark on the rim while it waits for the user or finished unseen, and a close control on hover
// for a finished one. While the pointer rests on it, the chat's live preview hangs below it. A click
// on the circle or the preview opens the chat.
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
    required property bool showsPreview
    required property real previewHeight
    required property NotchChatPreviewViewModel preview
    property QtObject timelineHost: null

    signal hoverChanged(bool inside)
    signal previewHoverChanged(bool inside)
    signal dismissRequested()

    pressedScale: 0.94
    pressedOpacity: 0.8
    duration: 0.09
    hoverEnabled: true
    implicitWidth: root.diameter
    implicitHeight: root.diameter
    Accessible.role: Accessible.Button
    Accessible.name: root.accessibleLabel
    Accessible.description: qsTr("Opens this chat")
    z: root.showsPreview ? 40 : 0
    onHoveredChanged: root.hoverChanged(root.hovered)

    background: Rectangle {
        radius: root.diameter / 2
        color: Qt.rgba(0.11, 0.11, 0.12, 0.96)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, root.hovered ? 0.26 : 0.14)
    }
    contentItem: PlainText {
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

    // The preview: 520 wide, 8 below the circle, centred on it; made from its file (and the page it
    // holds) only when shown.
    Loader {
        id: previewLoader

        objectName: "notchChatPreview:" + root.chatId
        readonly property NotchChatPreviewViewModel shown: root.showsPreview ? root.preview : null
        x: (root.diameter - 520) / 2
        y: root.diameter + 8
        width: 520
        height: root.previewHeight
        onShownChanged: {
            if (previewLoader.shown)
                previewLoader.setSource("NotchChatPreviewSurface.qml",
                                        { preview: previewLoader.shown, host: root.timelineHost });
            else
                previewLoader.source = "";
        }
    }
    Connections {
        target: previewLoader.item
        ignoreUnknownSignals: true
        function onSelected() {
            root.clicked();
        }
        function onPointerInsideChanged(inside: bool) {
            root.previewHoverChanged(inside);
        }
    }
}
