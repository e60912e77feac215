import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Drop
import Corvane.Ui.Effects
import Corvane.Ui.Shell
import Corvane.Ui.Skills

// The main window once signed in. From bottom to top: the main content (the destination of the
// selected section, right of the docked sidebar), the docked sidebar with its width grip, the strip
// along the top edge by which the window is moved, the toolbar with the "Update" button, and over
// everything the window's file drop: its aura and the drop target that attaches dropped files to
// the composer.
Item {
    id: root

    required property AppViewModel viewModel
    // The start-up stage's bloom epoch while its hand-off is in force; undefined otherwise.
    property var stageHandoff
    property bool isFullscreen: false
    // The update service's findings; the button only reports that it was pressed.
    property bool isUpdateAvailable: false
    property string latestVersion: ""
    readonly property alias shellState: state
    readonly property bool reduceMotion: MotionPreferences.reduceMotion

    signal updateRequested

    // The window's git, one for as long as the window is signed in.
    WindowGit {
        id: windowGit

        objectName: "windowGit"
        viewModel: root.viewModel
    }

    MainShellState {
        id: state

        objectName: "mainShellState"
        stageHandoff: root.stageHandoff
        selectedThreadID: root.viewModel.conversation.selectedThreadID
        activeComposingContextID: root.viewModel.conversation.activeComposingContextID
        activeFolderProjectPath: root.viewModel.sidebar.activeFolderProjectPath
        isFullscreen: root.isFullscreen
        isUpdateAvailable: root.isUpdateAvailable
        latestVersion: root.latestVersion
    }

    Item {
        id: mainContent

        objectName: "mainContent"
        anchors.fill: parent
        anchors.leftMargin: state.dockedSidebarInset
        clip: true

        Behavior on anchors.leftMargin {
            enabled: !state.isChatSidebarDragging
            NumberAnimation { duration: root.reduceMotion ? 160 : 500; easing.type: Easing.OutCubic }
        }

        Rectangle {
            anchors.fill: parent
            visible: root.isFullscreen
            color: Theme.windowBackground
        }
        LargeSurfaceGlassBackground {
            anchors.fill: parent
        }

        ThreadWorkspace {
            objectName: "threadWorkspace"
            anchors.fill: parent
            visible: state.selectedSection === MainShellState.Threads
            viewModel: root.viewModel
            shellState: state
            gitController: windowGit.controller
            timelineHost: windowGit.timelineHost
        }

        // The skills library, with a view model of its own for as long as the section is shown.
        Loader {
            objectName: "skillsSection"
            anchors.fill: parent
            active: state.selectedSection === MainShellState.Skills
            sourceComponent: SkillsLibraryView {
                viewModel: SkillsLibraryViewModel {}
            }
        }
    }

    Item {
        id: dockedSidebar

        objectName: "dockedChatSidebar"
        z: 200
        visible: state.showsDockedSidebar
        x: state.chatSidebarEdgeInset
        y: state.sidebarTopInset
        width: state.dockedSidebarWidth
        height: parent.height - y - state.chatSidebarEdgeInset

        SidebarGenie {
            anchors.fill: parent
            progress: 0

            DockedChatSidebar {
                anchors.fill: parent
                folders: root.viewModel.sidebar.folders
                onAddProjectRequested: projectFolderPicker.open()
                onThreadChosen: threadID => {
                    state.selectSection(MainShellState.Threads);
                    root.viewModel.sidebar.selectThread(threadID);
                }
            }
        }

        ChatSidebarResizer {
            objectName: "chatSidebarResizer"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            x: parent.width - width + state.chatSidebarEdgeInset / 2 + 2
            shellState: state
        }
    }

    WindowDragRegion {
        objectName: "windowDragStrip"
        z: 290
        visible: state.showsWindowDragStrip
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 44
    }

    UpdateToolbar {
        objectName: "updateToolbar"
        z: 295
        visible: state.showsToolbar
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 8
        anchors.rightMargin: 14
        shellState: state
        onUpdateRequested: root.updateRequested()
    }

    WindowFileDropModel {
        id: dropModel

        objectName: "windowFileDropModel"
        viewModel: root.viewModel
    }

    WindowFileDropAura {
        objectName: "windowFileDropAura"
        z: 300
        anchors.fill: parent
        model: dropModel
    }

    WindowFileDropReceiver {
        objectName: "windowFileDropReceiver"
        z: 310
        anchors.fill: parent
        model: dropModel
    }

    ProjectFolderPicker {
        id: projectFolderPicker

        objectName: "projectFolderPicker"
        viewModel: root.viewModel
    }
}
