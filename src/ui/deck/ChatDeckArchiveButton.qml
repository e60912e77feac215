import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// The card's archive button: a small archive-box symbol, brighter on hover. Archives at once.
ScaleOnPressButton {
    id: root

    pressedScale: 0.88
    pressedOpacity: 0.85
    duration: 0.09
    hoverEnabled: true
    implicitWidth: 18
    implicitHeight: 18
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Archive chat")
    Accessible.description: qsTr("Hides this chat without deleting its transcript")
    // Not opened once the deck that closes under the pointer has taken the button out of its window.
    PlainToolTip {
        visible: root.hovered
        delay: 600
        text: qsTr("Archive chat")
    }

    contentItem: Item {
        ChatDeckIcon {
            anchors.centerIn: parent
            width: 13
            height: 13
            source: ChatDeckViews.symbol("archivebox")
            color: Qt.rgba(1, 1, 1, root.hovered ? 0.88 : 0.42)
        }
    }
}
