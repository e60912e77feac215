import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Conversation
import Corvane.Ui.Timeline

// The main column of the threads section: the conversation pane of the selected thread or of the
// new chat being composed, else a placeholder. The pane is made anew each time it replaces the
// placeholder, and kept while the user moves between chats.
Item {
    id: root

    required property AppViewModel viewModel
    property date stageEpoch: new Date()
    property bool continuesStartupStage: false
    // Handed on to the composer (see ComposerSlot).
    property var composerActions: null
    // The window's run views' services.
    required property TimelineHost timelineHost
    // Handed on to the pane (see ConversationPane).
    property real topChromeHeight: 0
    property real sideChromeWidth: 0
    // The pane's composer with its cards, while a pane is shown.
    readonly property var pane: paneLoader.item
    readonly property Item composerArea: root.pane ? root.pane.composerArea : null
    readonly property bool showsPane: viewModel.conversation.isComposingNewThread || viewModel.conversation.hasSelectedThread

    NoThreadSelectedView {
        objectName: "noThreadSelected"
        anchors.fill: parent
        visible: !root.showsPane
    }

    Loader {
        id: paneLoader

        anchors.fill: parent
        active: root.showsPane

        // qmllint disable unqualified
        sourceComponent: ConversationPane {
            objectName: "conversationPane"
            viewModel: root.viewModel
            stageEpoch: root.stageEpoch
            continuesStartupStage: root.continuesStartupStage
            composerActions: root.composerActions
            timelineHost: root.timelineHost
            topChromeHeight: root.topChromeHeight
            sideChromeWidth: root.sideChromeWidth
        }
        // qmllint enable unqualified
    }
}
