import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.NewChat

// What a new chat without messages shows in front of the bloom: the hero with the project selector
// under its title. The hero steps back while a draft is prepared in the composer; while the stage is
// not interactive (the first message is being handed over) it keeps the state it last had. On a
// stage that continues the start-up stage the icon and title stand in place and only the selector
// enters.
Item {
    id: root

    required property NewChatProjectSelectorModel selector
    property real composerInsetHeight: 148
    property bool isContinuation: false
    // What the composer holds: a draft is text besides white space, or an attachment.
    property alias composerText: latch.composerText
    property alias attachmentCount: latch.attachmentCount
    property alias isInteractive: latch.isInteractive
    // Asks for a folder to add; the folder dialog when none is given.
    property ProjectFolderChooser folderChooser: null
    // The line the project picker opens no higher than (NewChatProjectSelector.popupTopEdge).
    property Item popupTopEdge: null
    readonly property alias draftLatch: latch

    enabled: root.isInteractive

    NewChatDraftLatch {
        id: latch
        objectName: "draftLatch"
    }

    NewChatHeroCluster {
        id: hero

        objectName: "newChatHero"
        anchors.fill: parent
        composerInsetHeight: root.composerInsetHeight
        isPrepared: latch.isPrepared
        isContinuation: root.isContinuation
        // qmllint disable unqualified
        footer: Component {
            NewChatProjectSelector {
                objectName: "projectSelector"
                model: root.selector
                maxWidth: hero.layout.selectorMaximumWidth
                folderChooser: root.folderChooser
                popupTopEdge: root.popupTopEdge
            }
        }
        // qmllint enable unqualified
    }
}
