pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// The deck's cards in two or three columns, built as they scroll into view, centred on the hero
// card when the deck opens. It does not scroll while a card zooms into its chat, and lets a card
// grow past its edges while the deck opens or zooms.
Item {
    id: root

    required property ChatDeckOverviewViewModel controller
    required property real contentWidth
    required property Item coordinateSpace

    // A right click on a card, at a position in the grid's coordinates.
    signal contextMenuRequested(string itemId, point position)

    readonly property bool reduceMotion: MotionPreferences.reduceMotion
    readonly property int columns: ChatDeckViews.columnCount(root.contentWidth)
    readonly property real cardWidth: ChatDeckViews.cardWidth(root.contentWidth)
    readonly property real cardHeight: root.cardWidth / 1.12

    GridView {
        id: grid

        objectName: "deckCardGrid"
        x: 6
        y: 0
        width: root.columns * (root.cardWidth + 26)
        height: root.height
        topMargin: 10
        bottomMargin: 10
        cellWidth: root.cardWidth + 26
        cellHeight: root.cardHeight + 26
        model: root.controller.cards
        interactive: !root.controller.isZoomingIntoChat
        clip: !root.controller.isTransitioning && !root.controller.isZoomingIntoChat
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: false

        delegate: Item {
            id: cell

            required property string itemId
            required property string title
            required property string folderTitle
            required property string age
            required property string previewText
            required property bool isDraftPreview
            required property int status
            required property list<string> providers
            required property string providersLabel
            required property list<string> peekPaths
            required property bool canArchive
            required property string energyTint
            required property bool isHero
            required property bool isFocused
            required property string accessibleLabel

            readonly property bool flight: cell.isFocused && root.controller.isZoomingIntoChat && !root.reduceMotion
            readonly property var entrance: ChatDeckViews.cardEntrance(root.controller.isOpen, cell.isFocused,
                                                                       cell.flight, root.reduceMotion)
            property real heroProgress: cell.flight && !root.controller.isOpen ? 0 : 1

            width: grid.cellWidth
            height: grid.cellHeight
            z: cell.isFocused ? 100 : 0
            Behavior on heroProgress {
                NumberAnimation {
                    duration: root.reduceMotion ? 180 : 380
                    easing.type: root.reduceMotion ? Easing.OutQuad : Easing.OutCubic
                }
            }

            ChatDeckSummaryCard {
                id: summary

                objectName: "deckCard:" + cell.itemId
                width: root.cardWidth
                height: root.cardHeight
                opacity: cell.entrance.opacity
                scale: cell.entrance.scale
                transform: Translate { y: cell.entrance.offsetY }
                Behavior on opacity {
                    SequentialAnimation {
                        PauseAnimation { duration: cell.entrance.delay * 1000 }
                        NumberAnimation { duration: cell.entrance.duration * 1000; easing.type: Easing.OutQuad }
                    }
                }
                title: cell.title
                folderTitle: cell.folderTitle
                age: cell.age
                previewText: cell.previewText
                isDraftPreview: cell.isDraftPreview
                status: cell.status
                providers: cell.providers
                providersLabel: cell.providersLabel
                peekPaths: cell.peekPaths
                canArchive: cell.canArchive
                energyTint: cell.energyTint
                accessibleLabel: cell.accessibleLabel
                isSelected: cell.isHero
                reportsFrame: cell.isHero
                isHeroFlightActive: cell.flight
                heroProgress: cell.heroProgress
                handoffProgress: cell.flight ? root.controller.handoffProgress : 0
                heroCardRect: root.controller.plateCardRect
                chatRect: root.controller.chatFrame
                frameReportToken: cell.isHero ? root.controller.heroFrameRequest : 0
                coordinateSpace: root.coordinateSpace
                viewportTop: grid.contentY
                viewportHeight: grid.height
                onOpened: frame => root.controller.openCard(cell.itemId, frame)
                onArchived: root.controller.archiveCard(cell.itemId)
                onPrefetchRequested: root.controller.prefetchCard(cell.itemId)
                onFrameReported: frame => root.controller.heroCardFrameChanged(frame)
                onContextMenuRequested: position => root.contextMenuRequested(cell.itemId,
                                                                              summary.mapToItem(root, position))
            }
        }
    }
    Connections {
        target: root.controller

        function onScrollToCardRequested(row: int) {
            if (row >= 0) {
                grid.forceLayout();
                grid.positionViewAtIndex(row, GridView.Center);
            }
        }
    }
    ChatDeckEmptyState {
        anchors.centerIn: parent
        visible: grid.count === 0
        opacity: root.controller.isOpen ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: root.reduceMotion ? 180 : 380; easing.type: Easing.OutCubic }
        }
        isRefreshing: root.controller.isRefreshing
        hasQuery: root.controller.searchQuery.length > 0
        text: root.controller.emptyStateText
    }
}
