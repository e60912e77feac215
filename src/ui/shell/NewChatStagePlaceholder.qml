import QtQuick
import Corvane.Ui.NewChat
import Corvane.Ui.Shell

// The chat column's content until the conversation pane takes this place: the new-chat stage. A
// stage made during the start-up stage's hand-off continues its bloom and shows its hero in place.
Item {
    id: root

    required property MainShellState shellState
    readonly property real composerInsetHeight: ComposerInset.remembered()

    NewChatBloomBackdrop {
        anchors.fill: parent
        composerInsetHeight: root.composerInsetHeight
        epoch: root.shellState.stageEpoch
    }

    NewChatHeroCluster {
        objectName: "newChatHero"
        anchors.fill: parent
        composerInsetHeight: root.composerInsetHeight
        isContinuation: root.shellState.continuesStartupStage
    }
}
