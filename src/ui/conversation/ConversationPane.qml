import QtQuick
import Qt5Compat.GraphicalEffects
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.NewChat
import Corvane.Ui.Conversation
import Corvane.Ui.Timeline

// The chat on show, in layers: the new-chat stage while a new chat is still empty (its bloom and
// hero), the transcript, the composer floating over the transcript's bottom with the "Scroll to
// latest" button above it, and a loader in the centre while a thread takes a while to read. The
// first send of a new chat hands the stage over to the conversation (NewChatHandoff): the hero
// leaves, the transcript comes in pushed out and settles, and the backdrop stays as a bridge until
// the answer shows. The pane's state and feeds are its parts, made in C++ with the pane
// (ConversationPaneItem); the views here only bind to them.
ConversationPaneItem {
    id: root

    // The bloom's clock start, and whether the stage continues the start-up stage in place.
    property date stageEpoch: new Date()
    property bool continuesStartupStage: false
    // Handed on to the composer (see ComposerSlot).
    property var composerActions: null
    // The window's run views' services (the host of its parts' timeline), shared by the page and the
    // list.
    required property TimelineHost timelineHost
    readonly property real chatContentMaxWidth: 700
    // The band along the pane's top that the window's toolbar (the notch pill) lies over, and the
    // room each side that the chat's round toggles take: the transcript is drawn below the band and
    // its column stays clear of the toggles, so that nothing of it scrolls under them.
    property real topChromeHeight: 0
    property real sideChromeWidth: 0
    readonly property real transcriptMaxWidth: Math.max(0,
        Math.min(root.chatContentMaxWidth, root.width - 2 * root.sideChromeWidth))
    readonly property ConversationPaneState paneState: root.parts.state
    readonly property NewChatHandoff handoff: root.parts.handoff
    readonly property TranscriptPageFeed pageFeed: root.parts.pageFeed
    // The composer with its cards, for what must stay clear of it (the window's status line).
    readonly property alias composerArea: composerColumn
    // Asks for a project folder to add from the new-chat stage; the folder dialog when none is given.
    property ProjectFolderChooser folderChooser: null

    // A pane made for a chat hands the keyboard to its composer: typing goes into the message.
    Component.onCompleted: slot.composer.focusInput()

    // The transcript's push-out: 1 while it waits in the anchor, settling to 0 from the impact on.
    property real ejectionProgress: root.paneState.showsNewChatEmptyState || root.handoff.hasStartedNewChatHandoff
        ? root.handoff.firstMessageEjectionProgress : 0

    Behavior on ejectionProgress {
        enabled: root.handoff.isNewChatBridgeVisible
        NumberAnimation {
            duration: 1200
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.22, 0.5, 0.28, 1.0, 1, 1]
        }
    }

    NewChatStageEffect {
        id: ejection
        kind: NewChatStageEffect.TranscriptEjection
        progress: root.ejectionProgress
    }

    NewChatStageEffect {
        id: implosion
        kind: NewChatStageEffect.HeroImplosion
        progress: MotionPreferences.reduceMotion ? 0 : hero.leaveProgress
    }

    // The page catches the first bubble for its particles; none where effects are plain.
    Binding {
        target: root
        property: "firstMessageCapturer"
        value: RenderCapabilities.usesPlainEffects || !bubbleCapturer.webView ? null : bubbleCapturer
    }

    TranscriptPageBubbleCapturer {
        id: bubbleCapturer

        webView: root.pageFeed.isPageEnabled && transcript.item?.coordinator ? transcript.item.coordinator.webView : null
        transcriptItem: transcript
    }

    // The line the pane's pickers open no higher than: the bottom of what the window draws over the
    // pane's top (the title pill, the band of the update cards), which a popover in the window's
    // overlay would otherwise cover.
    Item {
        id: popupTopEdge

        objectName: "popupTopEdge"
        y: root.topChromeHeight
        width: root.width
        height: 0
    }

    Item {
        id: layers

        anchors.fill: parent
        opacity: root.paneState.isContentHiddenByThreadLoader ? 0 : 1
        enabled: !root.paneState.isContentHiddenByThreadLoader

        NewChatBloomBackdrop {
            anchors.fill: parent
            visible: opacity > 0
            opacity: root.paneState.showsNewChatEmptyState || root.handoff.isNewChatBridgeVisible ? 1 : 0
            composerInsetHeight: root.paneState.composerInsetHeight
            isResolving: root.handoff.hasStartedNewChatHandoff
            epoch: root.stageEpoch

            Behavior on opacity {
                NumberAnimation {
                    duration: MotionPreferences.reduceMotion ? 140 : (root.handoff.hasStartedNewChatHandoff ? 460 : 180)
                    easing.type: Easing.OutQuad
                }
            }
        }

        // The transcript: the web page, or the native list with the setting off.
        Loader {
            id: transcript

            objectName: "transcriptLoader"
            anchors.fill: parent
            anchors.topMargin: root.topChromeHeight
            opacity: root.paneState.showsNewChatEmptyState ? 0 : ejection.opacity
            enabled: !root.paneState.showsNewChatEmptyState
            // Pushed out into the top-centre anchor while the first message comes in, growing back
            // out of it from the impact on.
            transform: Scale {
                origin.x: root.width / 2
                origin.y: ejection.anchorDepth - root.topChromeHeight
                xScale: ejection.scale
                yScale: ejection.scale
            }
            sourceComponent: root.pageFeed.isPageEnabled ? pageComponent : listComponent
        }

        // Qt 6.4's Loader cannot make a bound component, so these are unbound and reach the pane's
        // ids by name.
        // qmllint disable unqualified
        Component {
            id: pageComponent

            TranscriptPageHost {
                objectName: "transcriptPageHost"
                viewModel: root.viewModel
                feed: root.pageFeed
                timelineHost: root.timelineHost
                bottomInsetHeight: root.paneState.composerInsetHeight
                composerRowHeight: composerColumn.height + composerColumn.anchors.bottomMargin
                topInsetHeight: root.topChromeHeight
                maxContentWidth: root.chatContentMaxWidth
                sideInset: root.sideChromeWidth
                isTerminalVisible: root.composerActions?.isTerminalVisible ?? false
                scrollToBottomRequestID: root.paneState.scrollToLatestRequestID
                seismicMessageID: root.handoff.hasStartedNewChatHandoff ? root.handoff.firstMessageEjectionID : ""
                holdsSeismicReplies: root.handoff.hasStartedNewChatHandoff && root.handoff.isFirstMessageEjectionExclusive
                veilsSeismicMessage: root.handoff.isFirstMessageVeiled
                onLatestMessageVisibilityReported: visible => root.paneState.isLatestMessageVisible = visible
            }
        }

        Component {
            id: listComponent

            MessageListView {
                objectName: "messageListView"
                viewModel: root.viewModel
                messages: root.viewModel.conversation.messages
                timelineHost: root.timelineHost
                conversationID: root.viewModel.conversation.currentConversationRenderID
                isThreadLoading: root.viewModel.conversation.isSelectedThreadLoading
                bottomInsetHeight: root.paneState.composerInsetHeight
                maxContentWidth: root.transcriptMaxWidth
                scrollToBottomRequestID: root.paneState.scrollToLatestRequestID
                onLatestMessageVisibilityReported: visible => root.paneState.isLatestMessageVisible = visible
            }
        }
        // qmllint enable unqualified

        NewChatEmptyState {
            id: hero

            objectName: "newChatStage"
            anchors.fill: parent
            // Implodes into the top-centre anchor once the first message is sent (fades under
            // reduced motion).
            readonly property bool leaving: root.handoff.hasStartedNewChatHandoff
            property real leaveProgress: leaving ? 1 : 0
            visible: (root.paneState.showsNewChatEmptyState || root.handoff.isNewChatBridgeVisible) && opacity > 0
            isInteractive: root.paneState.showsNewChatEmptyState && !leaving
            opacity: MotionPreferences.reduceMotion ? 1 - leaveProgress : implosion.opacity
            transform: Scale {
                origin.x: root.width / 2
                origin.y: implosion.anchorDepth
                xScale: MotionPreferences.reduceMotion ? 1 : implosion.scale
                yScale: MotionPreferences.reduceMotion ? 1 : implosion.scale
            }
            layer.enabled: implosion.blurRadius > 0.5 && !MotionPreferences.reduceMotion
                && !RenderCapabilities.usesPlainEffects
            // qmllint disable unqualified
            layer.effect: FastBlur {
                radius: implosion.blurRadius
            }
            // qmllint enable unqualified
            composerInsetHeight: root.paneState.composerInsetHeight
            isContinuation: root.continuesStartupStage
            selector: root.projectSelector
            folderChooser: root.folderChooser
            popupTopEdge: popupTopEdge
            composerText: root.viewModel.composerInput.text
            attachmentCount: root.viewModel.composerInput.attachments.count

            Behavior on leaveProgress {
                enabled: hero.leaving
                SequentialAnimation {
                    PauseAnimation { duration: MotionPreferences.reduceMotion ? 0 : 50 }
                    NumberAnimation {
                        duration: MotionPreferences.reduceMotion ? 140 : 750
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: [0.55, 0.06, 0.68, 0.3, 1, 1]
                    }
                }
            }
        }

        // The first message's bubble assembling from its particles (only where motion is full).
        NewChatCoalescenceField {
            objectName: "coalescenceField"
            anchors.fill: parent
            visible: !MotionPreferences.reduceMotion
            coalescence: root.handoff.firstMessageCoalescence
            energyColor: Theme.systemCyan
        }

        NewChatDetonationFront {
            objectName: "detonationFront"
            anchors.fill: parent
            visible: root.handoff.hasStartedNewChatHandoff && root.handoff.isFirstMessageEjectionExclusive
                && !MotionPreferences.reduceMotion
            progress: 1 - root.ejectionProgress
            accentA: Theme.systemCyan
            accentB: Theme.systemBlue
        }
    }

    Item {
        id: composerColumn

        objectName: "composerColumn"
        z: 10
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        width: Math.min(root.chatContentMaxWidth, root.width - 24)
        height: cardStrip.implicitHeight + slot.implicitHeight
        onHeightChanged: root.paneState.handleComposerAreaHeightChange(height, slot.composer.isBare)

        ComposerCardStack {
            id: cardStrip

            objectName: "composerCardStack"
            width: parent.width
            viewModel: root.viewModel
            expandedWidth: root.chatContentMaxWidth
            onSubagentOpenRequested: threadId => root.viewModel.sidebar.selectThread(threadId)
        }

        // The composer lies over the page's bottom: a press on it is a press outside the page's
        // run cards, which close as on a press anywhere else.
        OutsidePressWatcher {
            // The web page's host (the native list has no run cards).
            readonly property var page: transcript.item
            item: composerColumn
            active: !!page && (page.reasoningOpen === true || page.changesOpen === true)
            onPressedInside: page.closeRunCards()
        }

        ComposerSlot {
            id: slot

            objectName: "composerSlot"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: slot.implicitHeight
            viewModel: root.viewModel
            composerActions: root.composerActions
            popupTopEdge: popupTopEdge
            // The card above the composer leaves the page room for its last row (and the page's
            // margin under it) between the top chrome and the card.
            maximumCardHeight: root.height - root.topChromeHeight - 72 - composerColumn.anchors.bottomMargin
                - cardStrip.implicitHeight - slot.composer.implicitHeight
        }

        ScrollToLatestButton {
            objectName: "scrollToLatestButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: -44
            shown: root.paneState.showsScrollToLatestButton
            onClicked: root.paneState.requestScrollToLatest()
        }
    }

    ThreadLoadingOrb {
        objectName: "centerThreadLoader"
        anchors.centerIn: parent
        width: 24
        height: 24
        scale: 1.8
        visible: opacity > 0
        opacity: root.paneState.isCenterThreadLoaderVisible ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
        }
    }
}
