import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// The deck's first header row: the search on the left, "New Chat" on the right.
RowLayout {
    id: root

    required property ChatDeckOverviewViewModel controller

    spacing: 10

    ChatDeckSearchField {
        Layout.preferredWidth: implicitWidth
        Layout.maximumWidth: root.width - newChat.width - 20
        text: root.controller.searchQuery
        isActive: root.controller.isSearchActive
        diameter: 34
        onTextEdited: text => root.controller.searchQuery = text
        onToggled: root.controller.toggleSearch()
    }
    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 10
    }
    ScaleOnPressButton {
        id: newChat

        objectName: "deckNewChatButton"
        pressedScale: 0.97
        pressedOpacity: 0.72
        duration: 0.09
        hoverEnabled: true
        implicitHeight: 34
        leftPadding: 15
        rightPadding: 15
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("New Chat")
        // Not opened once the deck that closes under the pointer has taken the button out of its window.
        PlainToolTip {
            visible: newChat.hovered
            delay: 600
            text: qsTr("Start a new chat")
        }
        onClicked: root.controller.startNewChat()

        background: Rectangle {
            radius: height / 2
            color: Qt.rgba(Theme.primaryText.r, Theme.primaryText.g, Theme.primaryText.b, 0.13)
        }
        contentItem: Row {
            spacing: 6

            ChatDeckIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                source: ChatDeckViews.symbol("square.and.pencil")
                color: Theme.primaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("New Chat")
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.primaryText
            }
        }
    }
}
