import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// The deck's search: a magnifier button that expands into a field up to 360 wide. Expanding
// focuses the field, collapsing clears the query and takes the focus away; Return only takes the
// focus away. The query and the expanded state belong to the caller.
Item {
    id: root

    required property string text
    required property bool isActive
    required property real diameter

    signal textEdited(string text)
    signal toggled()

    readonly property bool reduceMotion: MotionPreferences.reduceMotion

    implicitWidth: root.isActive ? 360 : root.diameter
    implicitHeight: root.diameter
    Behavior on implicitWidth {
        enabled: !root.reduceMotion
        SpringAnimation { spring: 4.6; damping: 0.92; epsilon: 0.25 }
    }
    onIsActiveChanged: {
        if (root.isActive)
            field.forceActiveFocus();
        else
            field.focus = false;
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b,
                       root.isActive ? 0.09 : magnifier.hovered ? 0.11 : 0)
        Behavior on color {
            ColorAnimation { duration: 100; easing.type: Easing.OutQuad }
        }
    }
    ScaleOnPressButton {
        id: magnifier

        objectName: "deckSearchButton"
        pressedScale: 0.97
        pressedOpacity: 0.72
        duration: 0.09
        hoverEnabled: true
        width: root.diameter
        height: root.diameter
        Accessible.role: Accessible.Button
        Accessible.name: root.isActive ? qsTr("Close search") : qsTr("Search chats")
        // Not opened once the deck that closes under the pointer has taken the button out of its window.
        PlainToolTip {
            visible: magnifier.hovered
            delay: 600
            text: root.isActive ? qsTr("Close search") : qsTr("Search chats")
        }
        onClicked: root.toggled()

        contentItem: Item {
            ChatDeckIcon {
                anchors.centerIn: parent
                width: 15
                height: 15
                source: ChatDeckViews.symbol("magnifyingglass")
                color: root.isActive || magnifier.hovered ? Theme.primaryText : Theme.secondaryText
            }
        }
    }
    TextField {
        id: field

        objectName: "deckSearchField"
        anchors.left: magnifier.right
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: opacity > 0
        opacity: root.isActive ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 120 }
        }
        padding: 0
        background: null
        placeholderText: qsTr("Search chats")
        placeholderTextColor: Theme.tertiaryText
        color: Theme.primaryText
        font.pixelSize: 13
        font.weight: Font.Medium
        text: root.text
        Accessible.name: qsTr("Search chats")
        onTextEdited: root.textEdited(field.text)
        onAccepted: field.focus = false
    }
}
