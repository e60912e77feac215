pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Notch

// The recent-chats panel: the toolbar, the chats as cards in a list whose ends fade softly as
// content scrolls past them, the empty state, and the footer. Floating under the notch pill it
// takes the list's own height and scales in from the top; docked it fills the sidebar.
Item {
    id: root

    required property NotchPanelViewModel controller
    readonly property bool reduceMotion: MotionPreferences.reduceMotion
    readonly property real toolbarHeight: 46
    readonly property real footerHeight: 44

    implicitWidth: root.controller.panelWidth
    implicitHeight: root.controller.isDocked ? 600
        : root.toolbarHeight + Math.max(root.controller.listHeight, 120) + root.footerHeight
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Recent chats")

    // The entrance: the floating panel grows out of the pill.
    opacity: root.controller.hasSettled || root.controller.isDocked ? 1 : 0
    scale: root.controller.hasSettled || root.controller.isDocked || root.reduceMotion ? 1 : 0.96
    transformOrigin: Item.Top
    Behavior on opacity { NumberAnimation { duration: root.reduceMotion ? 0 : 180; easing.type: Easing.OutCubic } }
    Behavior on scale { NumberAnimation { duration: root.reduceMotion ? 0 : 260; easing.type: Easing.OutBack } }

    // The panel's colour with the given coverage: what a mask that lets 1 − alpha through shows.
    function veil(alpha: real): color {
        return Qt.rgba(surface.color.r, surface.color.g, surface.color.b, surface.color.a * alpha)
    }

    Component.onCompleted: root.controller.appear()
    Component.onDestruction: root.controller.disappear()

    HoverHandler {
        onHoveredChanged: root.controller.reportHover(hovered)
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        radius: root.controller.isDocked ? 0 : 22
        // Opaque: floating, the panel stands over the chat, whose text must not show through.
        color: Qt.rgba(0.09, 0.09, 0.1, 1)
        border.width: root.controller.isDocked ? 0 : 1
        border.color: Theme.glassStroke
    }

    NotchPanelToolbar {
        id: toolbar
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
        height: 34
        controller: root.controller
    }

    ListView {
        id: list
        objectName: "notchCardList"
        anchors {
            left: parent.left
            right: parent.right
            top: toolbar.bottom
            bottom: footer.top
            topMargin: 6
        }
        clip: true
        spacing: root.controller.cardSpacing
        topMargin: root.controller.listInset
        bottomMargin: root.controller.listInset
        leftMargin: root.controller.listInset
        rightMargin: root.controller.listInset
        boundsBehavior: Flickable.StopAtBounds
        model: root.controller.cards
        activeFocusOnTab: true
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Recent chats")

        delegate: NotchPanelCard {
            width: ListView.view.width - 2 * root.controller.listInset
            hasSettled: root.controller.hasSettled || root.controller.isDocked
            isCompact: root.controller.compactCards
            onClicked: root.controller.selectCard(itemId)
            onHoveredChanged: if (hovered) root.controller.prefetchCard(itemId)
            onContextMenuRequested: root.controller.requestContextMenu(itemId)
            onImageLoaded: (path, tint) => root.controller.recordImageTint(itemId, path, tint)
            Component.onCompleted: root.controller.refreshCardImages(itemId)
        }

        Connections {
            target: root.controller
            function onScrollTargetChanged() {
                const row = root.controller.cards.rowOfItem(root.controller.scrollTargetID)
                if (row >= 0)
                    list.positionViewAtIndex(row, ListView.Contain)
            }
        }
    }

    // Soft edges: bands in the panel's colour, the complement of a mask that hides the cards at the
    // very edge, lets 24 % of them through at 0.4 of the band and 78 % at 0.76, and shows them whole
    // from the band's end; each band grows as cards hide past its end.
    SoftScrollEdgeGeometry {
        id: edges
        length: 34
        contentY: list.contentY
        originY: list.originY - list.topMargin
        contentHeight: list.contentHeight + list.topMargin + list.bottomMargin
        height: list.height
    }
    Rectangle {
        anchors { left: list.left; right: list.right; top: list.top }
        height: edges.topStop * Math.max(1, list.height)
        visible: height > 0
        gradient: Gradient {
            GradientStop { position: 0; color: surface.color }
            GradientStop { position: 0.4; color: root.veil(0.76) }
            GradientStop { position: 0.76; color: root.veil(0.22) }
            GradientStop { position: 1; color: root.veil(0) }
        }
    }
    Rectangle {
        anchors { left: list.left; right: list.right; bottom: list.bottom }
        height: edges.bottomStop * Math.max(1, list.height)
        visible: height > 0
        gradient: Gradient {
            GradientStop { position: 0; color: root.veil(0) }
            GradientStop { position: 0.24; color: root.veil(0.22) }
            GradientStop { position: 0.6; color: root.veil(0.76) }
            GradientStop { position: 1; color: surface.color }
        }
    }

    Column {
        objectName: "notchEmptyState"
        anchors.centerIn: list
        spacing: 8
        visible: root.controller.isEmpty
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: NotchViews.symbol(root.controller.emptySymbol)
            sourceSize.width: 26
            sourceSize.height: 26
            opacity: 0.5
        }
        PlainText {
            objectName: "notchEmptyStateText"
            anchors.horizontalCenter: parent.horizontalCenter
            // A note on hidden chats is a sentence or two: it wraps within the list.
            width: Math.min(implicitWidth, list.width - 48)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.controller.emptyText
            color: Theme.secondaryText
            font.pixelSize: 13
        }
    }

    NotchPanelFooter {
        id: footer
        anchors { right: parent.right; bottom: parent.bottom; margins: 8 }
        height: root.footerHeight - 16
        controller: root.controller
    }
}
