import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// A round icon button of the deck's header: a symbol that brightens on hover over a faint disc.
ScaleOnPressButton {
    id: root

    required property string systemImage
    required property string helpText
    required property real diameter

    pressedScale: 0.97
    pressedOpacity: 0.72
    duration: 0.09
    hoverEnabled: true
    implicitWidth: root.diameter
    implicitHeight: root.diameter
    Accessible.role: Accessible.Button
    Accessible.name: root.helpText
    // Shown only while the button stands in a window: the deck that closes under the pointer takes
    // it out of the window still hovered.
    PlainToolTip {
        visible: root.hovered && root.Window.window !== null
        delay: 600
        text: root.helpText
    }

    background: Rectangle {
        radius: root.diameter / 2
        color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, root.hovered ? 0.11 : 0)
        Behavior on color {
            ColorAnimation { duration: 100; easing.type: Easing.OutQuad }
        }
    }
    contentItem: Item {
        ChatDeckIcon {
            anchors.centerIn: parent
            width: ChatDeckViews.iconButtonFontSize(root.diameter) * 1.25
            height: width
            source: ChatDeckViews.symbol(root.systemImage)
            color: root.hovered ? Theme.primaryText : Theme.secondaryText
        }
    }
}
