import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Conversation
import Corvane.Ui.Timeline
import Corvane.Ui.Git
import Corvane.Ui.Shell
import Corvane.Ui.Terminal
import Corvane.Ui.GauntletAnimation

// The threads section: the chat column with the conversation on show and, while the chat's terminal
// is open, the terminal dock along its bottom; while it is open, the diff panel behind its grip on
// the right; the GitHub and version history sheets open over the window from the composer's plus
// panel.
Item {
    id: root

    required property AppViewModel viewModel
    required property MainShellState shellState
    // The window's git face (vm.git.panel), which the diff panel and the sheets drive.
    required property GitPanelViewModel gitController
    required property DiffPanelModel diffPanel
    // The window's parts, which make the git sheets' models for each presentation.
    required property WindowParts gitSheets
    // The window's run views' services.
    required property TimelineHost timelineHost
    // How far down from the workspace's top the window's toolbar (the notch pill) reaches.
    property real topChromeHeight: 0
    // The conversation's composer with its cards, while a conversation is shown.
    readonly property Item composerArea: chatDetail.composerArea

    // What the composer's plus panel reaches of the window: its sections, terminal, diff and git.
    QtObject {
        id: composerActions

        readonly property bool isTerminalVisible: root.shellState.isTerminalVisible
        readonly property bool isTerminalAvailable: root.shellState.isTerminalAvailable
        readonly property bool isDiffVisible: root.shellState.showsDiffPanel
        readonly property string gitRepositoryRoot: root.gitController.repositoryRoot
        readonly property string gitBranchName: root.gitController.branchName

        function openUsage() {
            root.shellState.selectSection(MainShellState.Usage);
        }
        function openSkills() {
            root.shellState.selectSection(MainShellState.Skills);
        }
        function toggleTerminal() {
            root.shellState.toggleTerminal();
        }
        function toggleDiff() {
            root.shellState.toggleDiffPanel();
        }
        function openGitHub() {
            root.gitSheets.presentGitSheets();
            gitHubSheet.open();
        }
        function openVersionHistory() {
            root.gitSheets.presentGitSheets();
            versionHistorySheet.open();
        }
        // The model selector's Gauntlet launch control, with its relic's centre on screen and the
        // action that turns the mode on: the activation plays over the window from `screenPoint`
        // and runs `onConfirmed` only once the user has confirmed and the activation is gone.
        function launchGauntlet(screenPoint: point, onConfirmed: var) {
            GauntletAnimationViewModel.presentGauntletAnimation(screenPoint, onConfirmed);
        }
    }

    // The panel shows what the repository holds now each time it opens.
    Connections {
        target: root.shellState

        function onShowsDiffPanelChanged() {
            if (root.shellState.showsDiffPanel)
                root.gitController.refreshGitState();
        }
    }

    Item {
        id: chatColumn

        objectName: "chatColumn"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: root.shellState.showsDiffPanel ? diffResizer.left : parent.right

        ChatDetailView {
            id: chatDetail

            objectName: "chatDetailView"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: terminalSlot.top
            viewModel: root.viewModel
            stageEpoch: root.shellState.stageEpoch
            continuesStartupStage: root.shellState.continuesStartupStage
            composerActions: composerActions
            timelineHost: root.timelineHost
            topChromeHeight: root.topChromeHeight
            // The diff toggle's reach from the column's trailing edge, with a gap.
            sideChromeWidth: diffToggle.anchors.rightMargin + diffToggle.width + 8
        }

        // The terminal docks' slot, along the column's bottom: as tall as the dock on show, and
        // nothing while the chat on show has no terminal open. Every open terminal of the window has
        // a dock here, shown while its chat context is; hidden, it keeps its shell and its screen.
        Item {
            id: terminalSlot

            objectName: "terminalSlot"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: root.shellState.isTerminalVisible ? root.shellState.terminalPanelHeight + 10 : 0

            // The docks read the workspace from this file's scope (the file's components stay unbound:
            // its sheets are made by loaders).
            // qmllint disable unqualified
            Repeater {
                model: root.shellState.openTerminals

                BottomTerminalDock {
                    id: dock

                    required property string contextKey
                    required terminal

                    objectName: "bottomTerminalDock"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    shown: root.shellState.isTerminalVisible && dock.contextKey === root.shellState.terminalContextKey
                    panelHeight: root.shellState.terminalPanelHeight
                    onPanelHeightEdited: height => root.shellState.terminalPanelHeight = height
                    onCloseRequested: root.shellState.closeTerminal()
                    // Comes in from the bottom edge, fading in, each time it is shown.
                    transform: Translate {
                        id: entrance
                    }
                    onShownChanged: {
                        if (dock.shown)
                            appearance.restart();
                    }
                    Component.onCompleted: {
                        if (dock.shown)
                            appearance.start();
                    }

                    ParallelAnimation {
                        id: appearance

                        NumberAnimation {
                            target: entrance
                            property: "y"
                            from: 40
                            to: 0
                            duration: 340
                            easing.type: Easing.OutCubic
                        }
                        NumberAnimation {
                            target: dock
                            property: "opacity"
                            from: 0
                            to: 1
                            duration: 340
                            easing.type: Easing.OutCubic
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }

        // The dark backdrop over the top of the chat while the view model reports its height,
        // brought in by a wave from the top centre and faded out (a plain fade where motion is
        // reduced; where effects are plain the wave shows it at once).
        Item {
            id: backdrop

            readonly property real reportedHeight: root.viewModel.conversation.siriResponseBackdropHeight
            readonly property bool shown: reportedHeight > 0
            // The last height reported above 0: the backdrop keeps it while it fades out.
            property real shownHeight: 1
            property real reveal: shown ? 1 : 0

            objectName: "conversationBackdrop"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: shownHeight
            onReportedHeightChanged: if (reportedHeight > 0)
                shownHeight = reportedHeight
            visible: opacity > 0
            opacity: shown ? 1 : 0

            Behavior on opacity {
                NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
            }
            Behavior on reveal {
                enabled: !MotionPreferences.reduceMotion
                NumberAnimation { duration: 700; easing.type: Easing.OutCubic }
            }

            ConversationBackdropGradient {
                id: backdropGradient
                anchors.fill: parent
                backdropHeight: backdrop.height
            }
            TopWaveReveal {
                anchors.fill: parent
                source: backdropGradient
                progress: MotionPreferences.reduceMotion ? 1 : backdrop.reveal
            }
        }

        WorkspaceToggle {
            id: diffToggle

            objectName: "diffPanelToggle"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: root.shellState.workspaceToggleTopInset
            anchors.rightMargin: 16
            iconSource: ImageResources.composerDiffIcon
            label: qsTr("Changes")
            checked: root.shellState.showsDiffPanel
            onClicked: root.shellState.toggleDiffPanel()
        }
    }

    DiffPanelResizer {
        id: diffResizer

        objectName: "diffPanelResizer"
        visible: root.shellState.showsDiffPanel
        anchors.right: diffPanel.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        shellState: root.shellState
    }

    Item {
        id: diffPanel

        objectName: "diffPanel"
        visible: root.shellState.showsDiffPanel
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: root.shellState.showsDiffPanel ? root.shellState.diffPanelWidth : 0

        GlassSurface {
            anchors.fill: parent
            anchors.topMargin: 44
            anchors.bottomMargin: 10
            anchors.rightMargin: 10
            radius: 18

            DiffPanelView {
                objectName: "diffPanelView"
                anchors.fill: parent
                anchors.margins: 4
                controller: root.gitController
                panel: root.diffPanel
            }
        }
    }

    // The sheets are made afresh by each popup's loader, over the models the window's parts made for
    // the presentation, read from this file's scope (a bound component could not be made there).
    // qmllint disable unqualified
    GitSheetPopup {
        id: gitHubSheet

        objectName: "gitHubSheetPopup"
        sheet: GitHubSheet {
            sheet: root.gitSheets.gitHubSheet
        }
    }

    GitSheetPopup {
        id: versionHistorySheet

        objectName: "versionHistorySheetPopup"
        sheet: VersionHistorySheet {
            history: root.gitSheets.versionHistorySheet
        }
    }

    // qmllint enable unqualified
}
