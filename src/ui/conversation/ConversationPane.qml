import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.NewChat
import Corvane.Ui.Conversation

// The chat on show, in layers: the new-chat stage while a new chat is still empty (its bloom and
// hero), the transcript, the composer floating over the transcript's bottom with the "Scroll to
// latest" button above it, and a loader in the centre while a thread takes a while to read.
Item {
    id: root

    required property AppViewModel viewModel
    // The bloom's clock start, and whether the stage continues the start-up stage in place.
    property date stageEpoch: new Date()
    property bool continuesStartupStage: false
    readonly property real chatContentMaxWidth: 700
    readonly property alias paneState: state

    ConversationPaneState {
        id: state

        objectName: "conversationPaneState"
        isComposingNewThread: root.viewModel.conversation.isComposingNewThread
        messageCount: root.viewModel.conversation.messages.count
        hasActiveRunInCurrentContext: root.viewModel.requests.hasActiveRunInCurrentContext
        isSelectedThreadLoading: root.viewModel.conversation.isSelectedThreadLoading
    }

    Item {
        id: layers

        anchors.fill: parent
        opacity: state.isContentHiddenByThreadLoader ? 0 : 1
        enabled: !state.isContentHiddenByThreadLoader

        NewChatBloomBackdrop {
            anchors.fill: parent
            visible: opacity > 0
            opacity: state.showsNewChatEmptyState ? 1 : 0
            composerInsetHeight: state.composerInsetHeight
            epoch: root.stageEpoch

            Behavior on opacity {
                NumberAnimation { duration: MotionPreferences.reduceMotion ? 140 : 180; easing.type: Easing.OutQuad }
            }
        }

        MessageListView {
            objectName: "messageListView"
            anchors.fill: parent
            opacity: state.showsNewChatEmptyState ? 0 : 1
            enabled: !state.showsNewChatEmptyState
            viewModel: root.viewModel
            messages: root.viewModel.conversation.messages
            conversationID: root.viewModel.conversation.currentConversationRenderID
            isThreadLoading: root.viewModel.conversation.isSelectedThreadLoading
            bottomInsetHeight: state.composerInsetHeight
            maxContentWidth: root.chatContentMaxWidth
            scrollToBottomRequestID: state.scrollToLatestRequestID
            onLatestMessageVisibilityReported: visible => state.isLatestMessageVisible = visible
        }

        NewChatHeroCluster {
            objectName: "newChatHero"
            anchors.fill: parent
            visible: state.showsNewChatEmptyState
            enabled: state.showsNewChatEmptyState
            composerInsetHeight: state.composerInsetHeight
            isContinuation: root.continuesStartupStage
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
        height: slot.implicitHeight
        onHeightChanged: state.handleComposerAreaHeightChange(height, slot.composer.isBare)

        ComposerSlot {
            id: slot

            objectName: "composerSlot"
            anchors.fill: parent
            viewModel: root.viewModel
        }

        ScrollToLatestButton {
            objectName: "scrollToLatestButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: -44
            shown: state.showsScrollToLatestButton
            onClicked: state.requestScrollToLatest()
        }
    }

    ThreadLoadingOrb {
        objectName: "centerThreadLoader"
        anchors.centerIn: parent
        width: 24
        height: 24
        scale: 1.8
        visible: opacity > 0
        opacity: state.isCenterThreadLoaderVisible ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
        }
    }
}
