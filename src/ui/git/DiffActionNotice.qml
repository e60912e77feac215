import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Git

// What the panel's last action came to, in full (wrapped, never cut): a failure in red with its
// reason, a success plainly, and a button that dismisses it. Read out on the accessibility bus.
Item {
    id: root

    required property string text
    required property bool isFailure

    signal dismissRequested

    implicitHeight: message.implicitHeight + 20
    visible: root.text.length > 0

    GlassSurface {
        anchors.fill: parent
        radius: 12
        moreOpaque: true
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: root.isFailure ? Qt.rgba(Theme.destructive.r, Theme.destructive.g, Theme.destructive.b, 0.6)
            : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.25)
    }
    GitSymbol {
        id: mark

        x: 12
        y: 12
        width: 12
        height: 12
        name: root.isFailure ? "exclamationmark.triangle" : "checkmark"
        color: root.isFailure ? Theme.destructive : Theme.secondaryText
    }
    PlainText {
        id: message

        objectName: "actionNoticeText"
        x: mark.x + mark.width + 8
        y: 10
        width: parent.width - x - dismiss.width - 12
        text: root.text
        color: root.isFailure ? Theme.destructive : Theme.primaryText
        font.pixelSize: 12
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
    GitIconButton {
        id: dismiss

        objectName: "dismissActionNoticeButton"
        anchors.right: parent.right
        anchors.rightMargin: 6
        y: 5
        symbol: "xmark"
        symbolSize: 10
        tint: Theme.secondaryText
        tooltip: qsTr("Dismiss")
        onClicked: root.dismissRequested()
    }
}
