import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Deck

// One card of the chat deck. It reports its frame in the shell's space (the hero card only), asks
// for its thread to be prefetched once 5 % of it is in view or it is hovered, opens its chat on a
// click and offers its context menu on a right click. When it is opened it flies onto the chat
// area (`heroProgress` from 1 at rest to 0 over the chat), fading to its bare surface.
Item {
    id: root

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
    required property string accessibleLabel
    required property bool isSelected
    required property bool reportsFrame
    required property bool isHeroFlightActive
    required property real heroProgress
    required property real handoffProgress
    required property rect heroCardRect
    required property rect chatRect
    required property int frameReportToken
    // The frame is measured in this item's space (the scene when null).
    required property Item coordinateSpace
    // Where the card's scroll view shows its content, to tell whether the card is in view.
    required property real viewportTop
    required property real viewportHeight

    signal opened(rect frame)
    signal archived()
    signal prefetchRequested()
    signal frameReported(rect frame)
    signal contextMenuRequested(point position) // in the card's coordinates

    property rect lastFrame: Qt.rect(0, 0, 0, 0)
    readonly property bool isHovering: hover.hovered
    property bool hasBeenHovered: false
    readonly property bool isInView: {
        const top = Math.max(root.y - root.viewportTop, 0);
        const bottom = Math.min(root.y - root.viewportTop + root.height, root.viewportHeight);
        return root.height > 0 && (bottom - top) / root.height >= 0.05;
    }
    readonly property var expansion: ChatDeckViews.heroExpansion(root.heroProgress, root.handoffProgress,
                                                                 root.isHeroFlightActive, root.heroCardRect,
                                                                 root.chatRect)

    function measureFrame() {
        const frame = root.mapToItem(root.coordinateSpace, 0, 0, root.width, root.height);
        if (frame.x === root.lastFrame.x && frame.y === root.lastFrame.y && frame.width === root.lastFrame.width
                && frame.height === root.lastFrame.height)
            return;
        root.lastFrame = frame;
        if (root.reportsFrame)
            root.frameReported(frame);
    }
    function open() {
        if (root.isHeroFlightActive)
            return;
        root.prefetchRequested();
        root.opened(root.lastFrame);
    }

    implicitHeight: width / 1.12
    onXChanged: measureFrame()
    onYChanged: measureFrame()
    onWidthChanged: measureFrame()
    onHeightChanged: measureFrame()
    onViewportTopChanged: measureFrame()
    onFrameReportTokenChanged: {
        if (root.frameReportToken > 0 && root.reportsFrame)
            root.frameReported(root.lastFrame);
    }
    onIsInViewChanged: {
        if (root.isInView)
            root.prefetchRequested();
    }
    Component.onCompleted: {
        measureFrame();
        if (root.isInView)
            root.prefetchRequested();
    }
    Component.onDestruction: {
        if (root.reportsFrame)
            root.frameReported(Qt.rect(0, 0, 0, 0));
    }

    Accessible.role: Accessible.Button
    Accessible.name: root.accessibleLabel
    Accessible.onPressAction: root.open()
    PlainToolTip {
        visible: root.isHovering && !root.isHeroFlightActive
        delay: 900
        text: qsTr("Open %1").arg(root.title)
    }

    ChatDeckCardShadowPlate {
        anchors.fill: parent
        isFlightActive: root.isHeroFlightActive
        isHovering: root.isHovering
        isSelected: root.isSelected
    }
    Item {
        id: content

        anchors.fill: parent
        opacity: root.expansion.opacity
        transform: [
            Scale {
                origin.x: content.width / 2
                origin.y: content.height / 2
                xScale: root.expansion.scaleX
                yScale: root.expansion.scaleY
            },
            Translate {
                x: root.expansion.offset.x
                y: root.expansion.offset.y
            }
        ]

        ChatDeckCardTile {
            anchors.fill: parent
            title: root.title
            folderTitle: root.folderTitle
            age: root.age
            previewText: root.previewText
            isDraftPreview: root.isDraftPreview
            status: root.status
            providers: root.providers
            providersLabel: root.providersLabel
            peekPaths: root.peekPaths
            isSelected: root.isSelected
            isHovering: root.isHovering && !root.expansion.active
            cornerRadius: root.expansion.cornerRadius
            contentOpacity: root.expansion.contentOpacity
        }
        // Made only while the chat works: most cards never need its effect.
        Loader {
            anchors.fill: parent
            active: root.status === ChatDeckCardModel.Working
            // qmllint disable unqualified
            sourceComponent: ChatDeckWorkingBorder {
                energyTint: root.energyTint
            }
            // qmllint enable unqualified
        }
        Rectangle {
            anchors.fill: parent
            visible: root.status !== ChatDeckCardModel.Working
            radius: root.expansion.cornerRadius
            color: "transparent"
            border.width: root.isSelected ? 1.25 : 1
            border.color: root.isSelected ? Qt.rgba(0.39, 0.82, 1, 0.72) : Qt.rgba(1, 1, 1, 0.08)
        }
    }
    // Hover over the whole card, its archive button included.
    HoverHandler {
        id: hover

        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: {
            if (!hovered)
                return;
            root.hasBeenHovered = true;
            root.prefetchRequested();
        }
    }
    MouseArea {
        objectName: "deckCardPointer"
        anchors.fill: parent
        enabled: !root.isHeroFlightActive
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                root.contextMenuRequested(Qt.point(mouse.x, mouse.y));
            else
                root.open();
        }
    }
    // The archive button, made once the pointer has been over an archivable card.
    Loader {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 11
        active: root.canArchive && root.hasBeenHovered
        // qmllint disable unqualified
        sourceComponent: ChatDeckArchiveButton {
            objectName: "deckArchiveButton"
            opacity: root.isHovering ? 1 : 0
            enabled: root.isHovering && !root.isHeroFlightActive
            Behavior on opacity {
                NumberAnimation { duration: 100; easing.type: Easing.OutQuad }
            }
            onClicked: root.archived()
        }
        // qmllint enable unqualified
    }
}
