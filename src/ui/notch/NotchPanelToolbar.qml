pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Notch
import Corvane.Ui.Deck

// The panel's toolbar, 34 high: behind, the filter pills in a row that scrolls sideways under the
// round buttons at both ends (each pill fainter and smaller as it slides under either end); in
// front, the search at the leading end and the button that starts a new chat at the trailing end.
Item {
    id: root

    required property NotchPanelViewModel controller
    readonly property real fadeInset: 42
    readonly property bool reduceMotion: MotionPreferences.reduceMotion

    implicitHeight: 34
    clip: true
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Chat filters and actions")

    // Centres the pill of the chosen folder (or "All") when the folder filter changes.
    function centrePill(pillId: string) {
        for (let i = 0; i < pillRepeater.count; ++i) {
            const pill = pillRepeater.itemAt(i)
            if (pill && pill.pillId === pillId) {
                const centred = pillRow.x + pill.x + pill.width / 2 - scroller.width / 2
                scrollAnimation.to = Math.max(0, Math.min(centred, scroller.contentWidth - scroller.width))
                scrollAnimation.restart()
                return
            }
        }
    }

    Connections {
        target: root.controller
        property string lastProject: ""
        function onFiltersChanged() {
            const id = root.controller.selectedPillID.startsWith("status:") ? lastProject
                : root.controller.selectedPillID
            if (id !== lastProject) {
                lastProject = id
                root.centrePill(id)
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "notchPillScroller"
        anchors.fill: parent
        contentWidth: pillRow.width + 2 * root.fadeInset
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds

        NumberAnimation on contentX {
            id: scrollAnimation
            running: false
            duration: root.reduceMotion ? 0 : 360
            easing.type: Easing.OutCubic
        }

        Row {
            id: pillRow
            x: root.fadeInset
            spacing: 6
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                id: pillRepeater
                model: root.controller.pills

                ChatDeckFolderPill {
                    required property string pillId
                    required property string help
                    readonly property real minX: pillRow.x + x - scroller.contentX
                    objectName: "notchPill:" + pillId
                    Accessible.description: help
                    opacity: NotchViews.edgeFadeOpacity(minX, minX + width, scroller.width, root.fadeInset)
                    scale: NotchViews.edgeFadeScale(minX, minX + width, scroller.width, root.fadeInset)
                    onClicked: root.controller.choosePill(pillId)
                }
            }
        }
    }

    // The open search covers the pills under it.
    Rectangle {
        anchors.fill: search
        radius: height / 2
        color: "#171719"
        visible: root.controller.isSearchActive
    }

    ChatDeckSearchField {
        id: search
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: root.controller.isSearchActive ? 164 : 34
        text: root.controller.searchQuery
        isActive: root.controller.isSearchActive
        diameter: 34
        onTextEdited: text => root.controller.searchQuery = text
        onToggled: root.controller.isSearchActive ? root.controller.closeSearch() : root.controller.openSearch()
    }

    ChatDeckIconButton {
        objectName: "notchNewChatButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        systemImage: "square.and.pencil"
        helpText: qsTr("Start a new chat")
        diameter: 34
        activeFocusOnTab: true
        onClicked: root.controller.requestNewChat()
        Keys.onReturnPressed: root.controller.requestNewChat()
    }
}
