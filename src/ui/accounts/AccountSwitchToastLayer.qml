import QtQuick
import Corvane.Ui.Accounts

// Lays the switch toast over the window's main content, 64 points below its top edge, entering
// from above with a fade and leaving with a slight shrink.
Item {
    id: root

    required property AccountSwitchToastState toast

    AccountSwitchToast {
        id: capsule
        objectName: "accountSwitchToast"
        toast: root.toast
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.toast.shown ? 64 : 40
        opacity: root.toast.shown ? 1 : 0
        scale: root.toast.shown ? 1 : 0.96
        visible: opacity > 0

        Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.OutBack } }
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.OutQuad } }
        Behavior on scale { NumberAnimation { duration: 300; easing.type: Easing.OutQuad } }
    }
}
