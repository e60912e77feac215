import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Accounts
import Corvane.Ui.Drop
import Corvane.Ui.Effects
import Corvane.Ui.Shell
import Corvane.Ui.Skills
import Corvane.Ui.Deck
import Corvane.Ui.Notch
import Corvane.Ui.Settings
import Corvane.Ui.GauntletAnimation

// The main window once signed in. From bottom to top: the main content (the destination of the
// selected section, right of the docked sidebar, zoomed into the deck's card while the deck is up),
// the docked recent-chats panel with its width grip, the chat deck, the strip along the top edge by
// which the window is moved, the toolbar with the "Update" button, the notch pill, and over
// everything the window's file drop: its aura and the drop target that attaches dropped files to
// the composer, the Gauntlet border while the conversation on screen is in Gauntlet mode, and the
// place where the Gauntlet activation plays.
Item {
    id: root

    required property AppViewModel viewModel
    // The window's parts, made with the signed-in window and gone with it (ContentGate.parts).
    required property WindowParts parts
    // The window's file drop, made and let go with the parts (ContentGate.fileDrop).
    required property WindowFileDropModel fileDrop
    readonly property ShellChatsViewModel chats: root.parts.chats
    property bool isFullscreen: false
    // The update service's findings; the button only reports that it was pressed.
    property bool isUpdateAvailable: false
    property string latestVersion: ""
    readonly property MainShellState shellState: root.parts.shell
    readonly property bool reduceMotion: MotionPreferences.reduceMotion
    // The band at the top that the CLI update cards take while they offer something: the main
    // content starts below it, so that the cards cover none of its controls.
    readonly property real updatePromptsHeight: (cliToolUpdates.item as Item)?.height ?? 0
    readonly property real updatePromptsBand: updatePromptsHeight > 0
        ? root.shellState.updatePromptsTopInset + updatePromptsHeight + 10 : 0

    signal updateRequested

    // The window's facts that the shell's state shows (MainShellState's inputs from outside the
    // view model), and what the chats take from the views: the frame of the main content, into
    // which the deck zooms, and the reduced-motion wish.
    Binding {
        target: root.shellState
        property: "isFullscreen"
        value: root.isFullscreen
    }
    Binding {
        target: root.shellState
        property: "isUpdateAvailable"
        value: root.isUpdateAvailable
    }
    Binding {
        target: root.shellState
        property: "latestVersion"
        value: root.latestVersion
    }
    Binding {
        target: root.chats
        property: "chatContentFrame"
        value: Qt.rect(mainContent.x, mainContent.y, mainContent.width, mainContent.height)
    }
    Binding {
        target: root.chats
        property: "reducesMotion"
        value: root.reduceMotion
    }
    Connections {
        target: root.chats

        function onContextMenuRequested(threadID: string) {
            chatMenu.openFor(threadID);
        }
        // While the deck is up keystrokes reach no chat view; the item that had the focus gets it
        // back when the deck closes into the same chat.
        function onFocusTakenForDeck() {
            focusBeforeDeck.item = root.Window.activeFocusItem;
            deckFocusSink.forceActiveFocus();
        }
        function onFocusRestoreRequested() {
            if (focusBeforeDeck.item)
                focusBeforeDeck.item.forceActiveFocus();
            focusBeforeDeck.item = null;
        }
        function onFocusForgotten() {
            focusBeforeDeck.item = null;
        }
    }
    // The window's keyboard shortcuts: a new chat in the current project, the settings, and Stop
    // while the composer offers it.
    Shortcut {
        objectName: "newChatShortcut"
        sequences: ["Ctrl+N"]
        onActivated: root.chats.notchBar.startNewChat()
    }
    Shortcut {
        objectName: "settingsShortcut"
        sequences: ["Ctrl+,"]
        onActivated: root.shellState.selectSection(MainShellState.Settings)
    }
    Shortcut {
        objectName: "stopShortcut"
        sequences: ["Ctrl+."]
        enabled: root.viewModel.composer.showsStopButton
        onActivated: root.viewModel.runs.stopFromComposer()
    }
    QtObject {
        id: focusBeforeDeck

        property Item item: null
    }
    Item {
        id: deckFocusSink

        activeFocusOnTab: false
    }

    Item {
        id: mainContent

        objectName: "mainContent"
        anchors.fill: parent
        anchors.leftMargin: root.shellState.dockedSidebarInset
        anchors.topMargin: root.updatePromptsBand
        clip: !root.chats.isDeckMounted
        Accessible.ignored: root.chats.isDeckMounted
        // Behind the deck its controls can be neither seen nor reached (the tree says so).
        property bool accessibilityCovered: root.chats.isDeckMounted

        Behavior on anchors.leftMargin {
            enabled: !root.shellState.isChatSidebarDragging
            NumberAnimation { duration: root.reduceMotion ? 160 : 500; easing.type: Easing.OutCubic }
        }

        // The zoom's progress: 1 while the deck is open, eased like the deck.
        property real deckProgress: root.chats.isDeckOpen ? 1 : 0
        property real deckHandoff: root.chats.deckHandoffProgress
        Behavior on deckProgress {
            NumberAnimation { duration: root.reduceMotion ? 180 : 380; easing.type: Easing.OutCubic }
        }
        Behavior on deckHandoff {
            enabled: root.chats.deckHandoffProgress > 0
            NumberAnimation { duration: 160; easing.type: Easing.InOutQuad }
        }

        ChatDeckZoom {
            id: deckZoom

            objectName: "deckZoom"
            anchors.fill: parent
            progress: mainContent.deckProgress
            anchorModel: root.chats.anchorModel
            contentFrame: root.chats.deckChatFrame
            isZoomingIntoChat: root.chats.isDeckZoomingIntoChat
            handoffProgress: mainContent.deckHandoff
            reducesMotion: root.reduceMotion

            Rectangle {
                anchors.fill: parent
                visible: root.isFullscreen
                color: Theme.windowBackground
            }
            LargeSurfaceGlassBackground {
                anchors.fill: parent
            }

            ThreadWorkspace {
                id: threadWorkspace

                objectName: "threadWorkspace"
                anchors.fill: parent
                visible: root.shellState.selectedSection === MainShellState.Threads
                viewModel: root.viewModel
                shellState: root.shellState
                gitController: root.viewModel.git.panel
                diffPanel: root.parts.diffPanel
                gitSheets: root.parts
                timelineHost: root.parts.timeline.host
                // The notch pill's bottom with a gap, where it lies over the main content.
                topChromeHeight: Math.max(0, notch.y + notch.height + 8 - root.updatePromptsBand)
            }

            // The settings screen and the skills library, built afresh each time their section is
            // shown, over the model the window's parts make for it. They end above the window's
            // status line, as the usage section does.
            // qmllint disable unqualified
            Loader {
                objectName: "settingsSection"
                anchors.fill: parent
                anchors.bottomMargin: 28
                active: root.shellState.selectedSection === MainShellState.Settings && root.parts.settings !== null
                sourceComponent: SettingsScreen {
                    viewModel: root.viewModel
                    screen: root.parts.settings
                }
            }

            Loader {
                objectName: "skillsSection"
                anchors.fill: parent
                anchors.bottomMargin: 28
                active: root.shellState.selectedSection === MainShellState.Skills && root.parts.skills !== null
                sourceComponent: SkillsLibraryView {
                    viewModel: root.parts.skills
                }
            }
            // qmllint enable unqualified

            // qmllint disable unqualified
            // Opening the section asks for a usage refresh with the cost statistics (an answer of the
            // last minute will do); the dashboard shows its placeholder until the first one ends.
            // It ends above the window's status line, so that no card scrolls under its text, and it
            // zooms into the deck with the other sections.
            Loader {
                objectName: "usageSection"
                anchors.fill: parent
                anchors.bottomMargin: 28
                active: root.shellState.selectedSection === MainShellState.Usage
                onActiveChanged: if (active) root.viewModel.status.requestUsageRefresh(true, false)
                Component.onCompleted: if (active) root.viewModel.status.requestUsageRefresh(true, false)
                sourceComponent: UsageSectionView {
                    dashboard: root.viewModel.usage.dashboard
                    accounts: root.parts.accounts
                }
            }
            // qmllint enable unqualified
        }

        // The components below read this file's ids.
        // qmllint disable unqualified
        // Over whatever the main content shows: the toast of an account switch on a usage limit.
        Loader {
            anchors.fill: parent
            active: root.parts.accounts !== null
            sourceComponent: AccountSwitchToastLayer {
                toast: root.parts.accounts.toast
            }
        }
        // qmllint enable unqualified
    }

    // What the window reports (an added project, a thread loading), at the window's bottom leading
    // corner, right of a docked panel.
    // Beside the conversation's composer, it takes the room left of it and ends with the composer's
    // bottom (above a docked terminal), so it is drawn over neither. With no room there and the
    // panel docked (a narrow window), it stands in the panel's footer, left of its toggles, on up to
    // two lines; else it is not drawn (a refused send says why at the composer itself). It belongs to
    // the conversation: the other sections (settings, skills, usage) have rows where it would stand,
    // and its words speak of threads, so it is drawn only while the threads are shown.
    WindowStatusLine {
        id: statusLine

        readonly property Item composerArea: threadWorkspace.visible && threadWorkspace.composerArea
            && threadWorkspace.composerArea.visible ? threadWorkspace.composerArea : null
        // The composer's frame in the shell's coordinates: the conversation pane lies at the main
        // content's top leading corner.
        readonly property rect composerFrame: composerArea
            ? Qt.rect(mainContent.x + composerArea.x, mainContent.y + composerArea.y, composerArea.width,
                composerArea.height)
            : Qt.rect(0, 0, 0, 0)
        readonly property real besideX: root.shellState.dockedSidebarInset + 18
        readonly property real room: composerArea ? composerFrame.x - besideX - 16 : root.width / 4
        readonly property bool inPanelFooter: room < 96 && root.shellState.showsDockedSidebar
            && dockedSidebar.foldProgress === 0
        // The footer's toggles (three of 28 with their spacing) and its margins.
        readonly property real footerTogglesWidth: 3 * 28 + 2 * 8 + 8 + 12

        objectName: "windowStatusLine"
        z: 297
        x: inPanelFooter ? dockedSidebar.x + 14 : besideX
        y: inPanelFooter ? dockedSidebar.y + dockedSidebar.height - 22 - height / 2
            : (composerArea ? composerFrame.y + composerFrame.height : root.height - 8) - height
        width: inPanelFooter ? Math.min(320, Math.max(0, dockedSidebar.width - 14 - footerTogglesWidth))
            : Math.min(320, Math.max(0, room))
        maximumLineCount: inPanelFooter ? 2 : 8
        visible: threadWorkspace.visible && !root.chats.isDeckMounted && (room >= 96 || inPanelFooter)
        text: root.viewModel.session.statusText
    }

    Item {
        id: dockedSidebar

        objectName: "dockedChatSidebar"
        z: 200
        // Stays while it folds away: docking unfolds it from the patch near its top, undocking
        // folds it into it (a plain fade where motion is reduced).
        visible: root.shellState.showsDockedSidebar || foldProgress < 1
        property real foldProgress: root.shellState.showsDockedSidebar ? 0 : 1

        Behavior on foldProgress {
            NumberAnimation { duration: root.reduceMotion ? 200 : 500; easing.type: Easing.OutCubic }
        }
        x: root.shellState.chatSidebarEdgeInset
        y: root.shellState.sidebarTopInset
        width: root.shellState.dockedSidebarWidth
        height: parent.height - y - root.shellState.chatSidebarEdgeInset

        // Faded out and inert while the deck is up.
        opacity: root.chats.isDeckMounted ? 0 : 1
        enabled: !root.chats.isDeckMounted
        Behavior on opacity {
            NumberAnimation { duration: root.reduceMotion ? 180 : 380; easing.type: Easing.OutCubic }
        }

        SidebarGenie {
            id: genie

            objectName: "sidebarGenie"
            anchors.fill: parent
            progress: root.reduceMotion ? 0 : dockedSidebar.foldProgress
            opacity: root.reduceMotion ? 1 - dockedSidebar.foldProgress : 1

            // A fresh panel for each docking.
            Loader {
                objectName: "dockedRecentChats"
                anchors.fill: parent
                active: root.chats.dockedPanel !== null
                // qmllint disable unqualified
                sourceComponent: RecentChatsPanel {
                    controller: root.chats.dockedPanel
                }
                // qmllint enable unqualified
            }
        }

        ChatSidebarResizer {
            objectName: "chatSidebarResizer"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            x: parent.width - width + root.shellState.chatSidebarEdgeInset / 2 + 2
            shellState: root.shellState
        }
    }

    // The chat deck, mounted closed; it opens once its hero card has a frame.
    Loader {
        objectName: "chatDeckLayer"
        z: 280
        anchors.fill: parent
        active: root.chats.isDeckMounted && root.chats.deck !== null
        enabled: root.chats.isDeckOpen && !root.chats.isDeckZoomingIntoChat
        // qmllint disable unqualified
        sourceComponent: ChatDeckOverview {
            objectName: "chatDeckOverview"
            controller: root.chats.deck
            coordinateSpace: root
        }
        // qmllint enable unqualified
    }

    WindowDragRegion {
        objectName: "windowDragStrip"
        z: 290
        visible: root.shellState.showsWindowDragStrip
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 44
    }

    UpdateToolbar {
        objectName: "updateToolbar"
        z: 295
        visible: root.shellState.showsToolbar && !root.chats.isDeckMounted
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 8
        anchors.rightMargin: 14
        shellState: root.shellState
        onUpdateRequested: root.updateRequested()
    }

    // The update cards of the agent CLIs, in the top-trailing corner of the band they take above the
    // main content (updatePromptsBand); absent while the deck is up (the loop of checks goes on).
    // qmllint disable unqualified
    Loader {
        id: cliToolUpdates

        objectName: "cliToolUpdates"
        z: 296
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: root.shellState.updatePromptsTopInset
        anchors.rightMargin: root.shellState.updatePromptsTrailingInset
        visible: !root.chats.isDeckMounted
        active: root.parts.updates !== null
        sourceComponent: CLIToolUpdatePromptStack {
            updates: root.parts.updates
        }
    }
    // qmllint enable unqualified

    // The notch pill at the top centre, over the space right of a docked panel (over the whole
    // window while the deck is open). A double click opens the deck.
    NotchPill {
        id: notch

        objectName: "notchBar"
        z: 298
        readonly property real leadingInset: root.chats.isDeckOpen ? 0 : root.shellState.dockedSidebarInset
        controller: root.chats.notchBar
        timelineHost: root.parts.timeline.host
        x: leadingInset + (parent.width - leadingInset - notch.pillWidth) / 2
        y: 8
        width: implicitWidth
        height: implicitHeight
        onOpenDeckRequested: root.chats.openDeck()
    }

    // A chat's context menu from the pill or a docked card.
    ChatContextMenu {
        id: chatMenu

        property string threadID

        function openFor(threadID: string) {
            chatMenu.threadID = threadID;
            if (root.chats.renameInitialTitle(threadID).length > 0)
                chatMenu.popup();
        }

        onRenameRequested: chatRename.ask(root.chats.renameInitialTitle(chatMenu.threadID))
    }
    RenameChatDialog {
        id: chatRename

        objectName: "shellRenameChatDialog"
        onRenameChosen: title => root.chats.renameThread(chatMenu.threadID, title)
    }

    WindowFileDropAura {
        objectName: "windowFileDropAura"
        z: 300
        anchors.fill: parent
        model: root.fileDrop
    }

    WindowFileDropReceiver {
        objectName: "windowFileDropReceiver"
        z: 310
        anchors.fill: parent
        model: root.fileDrop
    }
    // A drop's files go to the composer, what it could not attach to the status line.
    Connections {
        target: root.fileDrop

        function onAttachRequested(urls: list<url>) {
            root.viewModel.composer.addComposerAttachments(urls);
        }
        function onProblemReported(message: string) {
            root.viewModel.session.statusText = message;
        }
    }

    // The sheet of a provider that must sign in again, over the whole window while it is pending.
    // qmllint disable unqualified
    Loader {
        objectName: "providerAuthChallenge"
        z: 320
        anchors.fill: parent
        active: root.parts.challenge !== null && root.parts.challenge.hasChallenge
        sourceComponent: Item {
            id: challengeLayer

            // The sheet is a dialog: it takes the keyboard while it is open (Tab goes round its
            // controls, not those behind it) and hands it back to where it was when it goes.
            property Item focusBefore: null

            Accessible.role: Accessible.Dialog
            Accessible.name: root.parts.challenge.title
            Component.onCompleted: {
                focusBefore = root.Window.activeFocusItem;
                sheet.forceActiveFocus();
            }
            Component.onDestruction: {
                if (challengeLayer.focusBefore)
                    challengeLayer.focusBefore.forceActiveFocus();
            }

            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.45)
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onWheel: wheel => wheel.accepted = true
            }
            Rectangle {
                anchors.centerIn: parent
                width: sheet.implicitWidth
                height: sheet.implicitHeight
                radius: 22
                color: Theme.windowBackground
                border.color: Theme.separator

                ProviderAuthChallengeSheet {
                    id: sheet

                    objectName: "providerAuthChallengeSheet"
                    anchors.fill: parent
                    focus: true
                    challenge: root.parts.challenge
                }
            }
        }
    }
    // qmllint enable unqualified

    // Gauntlet mode marks the window while the conversation on screen is in it; its activation
    // plays over everything.
    GauntletWindowEnergyBorder {
        z: 330
        anchors.fill: parent
        visible: root.viewModel.composer.isGauntletEnabled
    }
    GauntletAnimationHost {
        objectName: "gauntletAnimationHost"
        z: 340
        anchors.fill: parent
    }
}
