pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.WebTranscript

// The cards that float over the transcript page, placed next to the anchors the page reported: the
// subagent hover card, and the run's reasoning and changes cards that the owner supplies, which
// stand where the user can reach all of them: between the window's bar and the composer.
Item {
    id: root

    required property bool hovering
    required property subagentHoverPayload hoverPayload
    required property bool reasoningPresented
    required property runPillPayload reasoningPayload
    required property bool changesPresented
    required property runPillPayload changesPayload
    // The cards themselves, made with the run id of their payload as `runID`, which follows the
    // payload: a pill of another run clicked while a card is open shows that run. A card sized by its
    // content gives its implicit height; one without takes the whole height the layer allows it.
    property Component reasoningCard: null
    property Component changesCard: null
    // What lies over the page at its top (the window's bar and toggles) and bottom (the composer):
    // no run card goes under them.
    property real topInset: 0
    property real bottomInset: 0

    readonly property rect reasoningFrame: PopoverPlacement.runCardFrame(root.width, root.height,
        root.reasoningPayload.anchorX, root.reasoningPayload.anchorY, 520, 360,
        reasoningLoader.item ? (reasoningLoader.item as Item).implicitHeight : 0, root.topInset, root.bottomInset)
    readonly property rect changesFrame: PopoverPlacement.runCardFrame(root.width, root.height,
        root.changesPayload.anchorX, root.changesPayload.anchorY, 560, 400,
        changesLoader.item ? (changesLoader.item as Item).implicitHeight : 0, root.topInset, root.bottomInset)

    SubagentHoverCard {
        id: hoverCard

        readonly property point center: PopoverPlacement.hoverCardCenter(root.width, root.height,
                                                                          root.hoverPayload.anchorX,
                                                                          root.hoverPayload.anchorY)

        payload: root.hoverPayload
        x: hoverCard.center.x - hoverCard.width / 2
        y: hoverCard.center.y - hoverCard.height / 2
        width: implicitWidth
        height: implicitHeight
        opacity: root.hovering ? 1 : 0
        visible: opacity > 0
        scale: root.hovering ? 1 : 0.96
        transformOrigin: Item.Bottom

        Behavior on opacity {
            NumberAnimation {
                duration: 140
                easing.type: Easing.OutCubic
            }
        }
        Behavior on scale {
            NumberAnimation {
                duration: 140
                easing.type: Easing.OutCubic
            }
        }
    }

    Loader {
        id: reasoningLoader

        active: root.reasoningPresented && root.reasoningCard !== null
        sourceComponent: root.reasoningCard
        x: root.reasoningFrame.x
        y: root.reasoningFrame.y
        width: root.reasoningFrame.width
        height: root.reasoningFrame.height
        onLoaded: item.runID = Qt.binding(() => root.reasoningPayload.runID)
    }

    Loader {
        id: changesLoader

        active: root.changesPresented && root.changesCard !== null
        sourceComponent: root.changesCard
        x: root.changesFrame.x
        y: root.changesFrame.y
        width: root.changesFrame.width
        height: root.changesFrame.height
        onLoaded: item.runID = Qt.binding(() => root.changesPayload.runID)
    }
}
