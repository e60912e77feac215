import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// The panel's toolbar: the filter pills in a row that scrolls sideways (each fainter and smaller as
// it slides under either end), the search, and the button that starts a new chat in the current
// project.
RowLayout {
    id: root

    required property NotchPanelController controller
    readonly property real fadeInset: 42

    spacing: 6

    Flickable {
        id: scroller
        objectName: "notchPillScroller"
        Layout.fillWidth: true
        Layout.preferredHeight: 30
        visible: !root.controller.isSearchActive
        clip: true
        contentWidth: pillRow.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds

        Row {
            id: pillRow
            spacing: 6
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                model: root.controller.pills

                ChatDeckFolderPill {
                    required property string pillId
                    required property string help
                    readonly property real minX: x - scroller.contentX
                    objectName: "notchPill:" + pillId
                    Accessible.description: help
                    opacity: NotchViews.edgeFadeOpacity(minX, minX + width, scroller.width, root.fadeInset)
                    scale: NotchViews.edgeFadeScale(minX, minX + width, scroller.width, root.fadeInset)
                    onClicked: root.controller.choosePill(pillId)
                }
            }
        }
    }

    ChatDeckSearchField {
        Layout.fillWidth: root.controller.isSearchActive
        text: root.controller.searchQuery
        isActive: root.controller.isSearchActive
        diameter: 30
        onTextEdited: text => root.controller.searchQuery = text
        onToggled: root.controller.isSearchActive ? root.controller.closeSearch() : root.controller.openSearch()
    }

    ChatDeckIconButton {
        objectName: "notchNewChatButton"
        systemImage: "square.and.pencil"
        helpText: qsTr("New chat")
        diameter: 30
        activeFocusOnTab: true
        onClicked: root.controller.requestNewChat()
        Keys.onReturnPressed: root.controller.requestNewChat()
    }
}
