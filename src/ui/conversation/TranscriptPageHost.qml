import QtQuick
import QtQuick.Controls.Basic
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.RichContent
import Corvane.Ui.Timeline
import Corvane.Ui.WebTranscript
import Corvane.Ui.Conversation

// The transcript of the conversation on show as one web page (the web transcript): the page in its
// view, with the run cards and the subagent hover card floating over it. Reports the same things
// as the native list (pinned to the bottom, the latest message in view) and answers the page's
// requests: older messages, a subagent's conversation (in a popover), a long message (as a sheet),
// the run cards. While the page shows an image full size, Escape closes it before anything else
// hears the key.
Item {
    id: root

    required property AppViewModel viewModel
    required property TranscriptPageFeed feed
    required property real bottomInsetHeight
    // How far above the host's bottom the composer's row starts (its height and the strip under it):
    // the page ends there, so no text shows through or under the row.
    property real composerRowHeight: 0
    // How far below the pane's top the page starts (the toolbar's band above it): the page's own
    // room above the first message is that much less, so that the message stands where it would.
    property real topInsetHeight: 0
    required property real maxContentWidth
    // The room the pane keeps clear each side of the column (its round toggles): the page narrows its
    // column by it as its own width changes, with no new document for each width.
    property real sideInset: 0
    // Every change asks for the newest message.
    required property int scrollToBottomRequestID
    // The window's timeline services for the changes card; none leaves its actions out.
    property TimelineHost timelineHost: null
    // The first message of a new chat while the stage hands over: shown at once (no entrance), the
    // replies held while it flies in, and veiled while its particles stand in for it.
    property string seismicMessageID
    property bool holdsSeismicReplies: false
    property bool veilsSeismicMessage: false
    readonly property WebTranscriptCoordinator coordinator: coordinator
    // The page shows an image full size: Escape closes it first.
    property bool isLightboxOpen: false
    // A terminal is docked under the chat: the run cards close as it opens, as on a press elsewhere.
    property bool isTerminalVisible: false
    onIsTerminalVisibleChanged: if (isTerminalVisible) root.closeRunCards()

    property bool reasoningOpen: false
    property runPillPayload reasoningPayload
    property bool changesOpen: false
    property runPillPayload changesPayload
    property bool isHoveringSubagent: false
    property subagentHoverPayload hoverPayload

    signal latestMessageVisibilityReported(bool visible)
    signal pinnedToBottomReported(bool pinned)

    // The subagent popover opens for a subagent a shown run spawned; any other id closes it.
    function openSubagent(threadID: string) {
        root.isHoveringSubagent = false;
        const subagent = root.feed.spawnedSubagent(threadID);
        if (!subagent.id) {
            subagentPopup.close();
            return;
        }
        subagentPopup.threadID = subagent.id;
        subagentPopup.name = subagent.nickname;
        subagentPopup.open();
    }

    // The sheet opens for a plain user message of the page, or of the subagent conversation on show.
    function openLongMessage(messageID: string) {
        root.showLongMessage(root.feed.longMessage(messageID));
    }
    function showLongMessage(message: var) {
        if (message.markdown === undefined)
            return;
        longMessageSheet.message = message;
        longMessageSheet.open();
    }

    // A thread switch closes the cards and the sheet; the subagent popover stays.
    readonly property string conversationID: root.feed.conversationID
    onConversationIDChanged: {
        root.isHoveringSubagent = false;
        root.reasoningOpen = false;
        root.changesOpen = false;
        longMessageSheet.close();
    }

    Shortcut {
        objectName: "lightboxEscape"
        sequences: ["Escape"]
        enabled: root.isLightboxOpen
        onActivated: coordinator.closeLightbox()
    }

    // A run card closes as a popover does: on Escape, and on a press anywhere outside the page (a
    // press elsewhere in the page closes it there).
    function closeRunCards() {
        root.reasoningOpen = false;
        root.changesOpen = false;
    }
    Shortcut {
        objectName: "runCardEscape"
        sequences: ["Escape"]
        enabled: (root.reasoningOpen || root.changesOpen) && !root.isLightboxOpen
        onActivated: root.closeRunCards()
    }
    OutsidePressWatcher {
        item: root
        active: root.reasoningOpen || root.changesOpen
        onPressedOutside: root.closeRunCards()
    }

    WebTranscriptCoordinator {
        id: coordinator

        objectName: "webTranscriptCoordinator"
        content: root.feed.content
        topPadding: Math.max(0, root.feed.topPadding() - root.topInsetHeight)
        bottomPadding: Math.max(0, root.feed.bottomPadding(root.bottomInsetHeight) - root.composerRowHeight)
        transcriptMaxWidth: root.maxContentWidth
        transcriptSideInset: root.sideInset
        scrollToBottomToken: root.scrollToBottomRequestID
        reasoningPopoverIsPresented: root.reasoningOpen
        changesPopoverIsPresented: root.changesOpen
        canLoadOlderMessages: root.feed.hiddenCount > 0
        seismicMessageID: root.seismicMessageID
        holdsSeismicReplies: root.holdsSeismicReplies
        veilsSeismicMessage: root.veilsSeismicMessage

        onPinnedToBottomChanged: pinned => root.pinnedToBottomReported(pinned)
        onLatestMessageVisibilityChanged: visible => root.latestMessageVisibilityReported(visible)
        onLightboxOpenChanged: open => root.isLightboxOpen = open
        onLoadOlderMessagesRequested: root.feed.loadOlder()
        onRenderReady: root.feed.finishLoadingOlder()
        onLongMessageRequested: messageID => root.openLongMessage(messageID)
        onSubagentOpenRequested: threadID => root.openSubagent(threadID)
        onSubagentHoverChanged: payload => {
            if (payload)
                root.hoverPayload = payload;
            root.isHoveringSubagent = !!payload;
        }
        // The payload first: the layer reads the run id when it makes the card.
        onReasoningPresentationChanged: payload => {
            if (payload)
                root.reasoningPayload = payload;
            root.reasoningOpen = !!payload;
        }
        onChangesPresentationChanged: payload => {
            if (payload)
                root.changesPayload = payload;
            root.changesOpen = !!payload;
        }
    }

    WebTranscriptView {
        objectName: "webTranscriptView"
        anchors.fill: parent
        anchors.bottomMargin: root.composerRowHeight
        coordinator: coordinator
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Messages")
    }

    WebTranscriptPopoverLayer {
        anchors.fill: parent
        topInset: root.feed.topPadding()
        bottomInset: root.bottomInsetHeight
        hovering: root.isHoveringSubagent
        hoverPayload: root.hoverPayload
        reasoningPresented: root.reasoningOpen
        reasoningPayload: root.reasoningPayload
        changesPresented: root.changesOpen
        changesPayload: root.changesPayload
        // Qt 6.4's Loader cannot make a bound component, so the cards are unbound and reach the
        // host's ids by name.
        // qmllint disable unqualified
        reasoningCard: Component {
            WebRunReasoningHoverCard {
                id: reasoningCard

                objectName: "reasoningCard"
                run: root.feed.runRecord(reasoningCard.runID)
                isLive: root.feed.isRunLive(reasoningCard.runID)
                spawnedSubagents: root.feed.spawnedSubagents(reasoningCard.runID)
                now: root.viewModel.now()
                onTicked: reasoningCard.now = root.viewModel.now()
                onSubagentOpenRequested: threadID => root.openSubagent(threadID)
            }
        }
        changesCard: Component {
            WebRunChangesHoverCard {
                id: changesCard

                objectName: "changesCard"
                // Read again whenever the page's content changes (an undo changes the record).
                run: root.feed.hiddenCount >= 0 ? root.feed.runRecord(changesCard.runID) : root.feed.runRecord("")
                host: root.timelineHost
                inFlightAction: root.viewModel.git.runChangeActionsInFlight[changesCard.run.runID] ?? ""
                copiedKeys: root.viewModel.git.diffCopiedKeys
                noticeText: root.viewModel.git.runChangeNotices[changesCard.run.runID]?.text ?? ""
                noticeIsFailure: root.viewModel.git.runChangeNotices[changesCard.run.runID]?.isFailure ?? false
                onNoticeDismissed: root.viewModel.git.dismissRunChangeNotice(changesCard.run.runID)
                onActionRequested: action => root.viewModel.git.applyRunChangeAction(action, changesCard.run.runID)
                onCopyRequested: filePath => root.viewModel.git.copyRunFileDiff(changesCard.run.runID, filePath)
            }
        }
        // qmllint enable unqualified
    }

    Popup {
        id: subagentPopup

        property string threadID
        property string name

        objectName: "subagentPopover"
        anchors.centerIn: parent
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: threadID = ""

        SubagentConversationPopover {
            name: subagentPopup.name
            refresh: SubagentConversationRefresh {
                id: refresh

                threadID: subagentPopup.threadID
                threadBusy: root.viewModel.status.revision, root.viewModel.status.isThreadBusy(refresh.threadID)
                onLoadRequested: threadID => root.feed.loadSubagentConversation(refresh, threadID)
            }
            onCloseRequested: subagentPopup.close()
            onLongMessageRequested: messageID => root.showLongMessage(root.feed.subagentLongMessage(refresh, messageID))
        }
    }

    FullChatMessageSheet {
        id: longMessageSheet

        property var message: ({})

        objectName: "longMessageSheet"
        markdown: longMessageSheet.message.markdown ?? ""
        reasoningEffort: longMessageSheet.message.reasoningEffort ?? ""
        executionMode: longMessageSheet.message.executionMode ?? "standard"
        selectedSkills: longMessageSheet.message.selectedSkills ?? []
    }
}
