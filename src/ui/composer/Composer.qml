import QtQuick
import QtQuick.Layouts
import QtQuick.Dialogs
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Composer
import Corvane.Ui.ModelPicker

// The message input at the bottom of the conversation pane: the skill suggestions while a skill
// query is typed, the attached files, and the row of the plus button, the text box and either the
// model selector (the model and effort new messages go with) or, while a run works and nothing is typed, the stop button. It holds no
// conversation state: everything comes from the window's view model (vm.composerInput,
// vm.composer) and every action is one of its operations. Files dropped on it are attached.
// The plus button opens the plus panel, and from its Permissions row the approval-mode menu; what
// the panel offers of the window (usage, skills, GitHub, the version history, the terminal and the diff) goes out as
// signals, and the window tells it whether its terminal and diff show.
Item {
    id: root

    required property AppViewModel viewModel
    readonly property bool isDropTargeted: dropArea.containsDrag
    // The window's model and effort choice as the model selector shows it (the composer's); its
    // picks go to the settings.
    readonly property ModelSelection modelSelection: viewModel.composer.modelSelection
    // Nothing composed: a blank text without skill tokens, no attachments.
    readonly property bool isBare: viewModel.composer.showsPlaceholder
        && viewModel.composerInput.attachments.count === 0
    // While a card shows above the composer, Tab in the text moves the focus there (tabIntoCard).
    property bool tabLeavesForCard: false
    // The line the model picker opens no higher than (ComposerModelSelectorControl.popupTopEdge).
    property Item popupTopEdge: null
    property bool showsPlusPanel: false
    property bool showsPermissionPanel: false
    property bool isTerminalVisible: false
    property bool isTerminalAvailable: false
    property bool isDiffVisible: false
    // The window's repository: its root (empty without one) and branch.
    property string gitRepositoryRoot
    property string gitBranchName
    // The plus panel's GitHub line.
    readonly property string branchLineText: {
        if (gitRepositoryRoot.length === 0)
            return qsTr("Not a Git repository");
        const branch = gitBranchName.trim();
        return branch.length > 0 ? branch : qsTr("unknown branch");
    }

    signal tabIntoCard
    signal openUsageRequested
    signal openSkillsRequested
    signal openGitHubRequested
    signal openVersionHistoryRequested
    signal toggleTerminalRequested
    signal toggleDiffRequested
    // The Gauntlet launch control was activated at `screenPoint` (global coordinates): the window
    // shows the activation from there and calls `onConfirmed` once the user has confirmed it, which
    // turns Gauntlet mode on for the composing context.
    signal gauntletLaunchRequested(point screenPoint, var onConfirmed)

    // Asks for files to attach (several, no folders) without blocking; the chosen ones are copied
    // into the attachment store.
    function chooseAttachments() {
        attachmentDialog.open();
    }

    function focusInput() {
        textBox.focusInput();
    }

    // Text typed while the focus was elsewhere for the composer (a card above it): into the text,
    // at its caret, which takes the focus.
    function insertTypedText(text: string) {
        textBox.focusInput();
        textBox.insertTypedText(text);
    }

    objectName: "composer"
    implicitWidth: 640
    implicitHeight: column.implicitHeight + 12

    // The Gauntlet launch asks the window to show the activation, which confirms it here.
    Connections {
        target: root.modelSelection

        function onGauntletLaunchRequested(screenPoint: point) {
            root.gauntletLaunchRequested(screenPoint, () => root.modelSelection.confirmGauntletLaunch());
        }
    }

    // The popovers take no focus, so Escape comes here from the text (or the plus button) when
    // nothing there wants it: it closes the popover that is open.
    Keys.onEscapePressed: event => {
        event.accepted = root.showsPlusPanel || root.showsPermissionPanel;
        root.showsPlusPanel = false;
        root.showsPermissionPanel = false;
    }

    DropArea {
        id: dropArea
        anchors.fill: parent
        onEntered: drag => drag.accepted = drag.hasUrls
        onDropped: drop => {
            if (!drop.hasUrls)
                return;
            root.viewModel.composer.addComposerAttachments(drop.urls);
            drop.acceptProposedAction();
        }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        spacing: 8

        ComposerSkillSuggestionList {
            Layout.fillWidth: true
            visible: root.viewModel.composer.showsSkillSuggestions
            suggestions: root.viewModel.composer.skillSuggestions
            highlightedID: root.viewModel.composer.highlightedSuggestionID
            onSkillSelected: skillID => root.viewModel.composer.selectSuggestion(skillID)
        }

        ComposerAttachmentStrip {
            Layout.fillWidth: true
            visible: root.viewModel.composerInput.attachments.count > 0
            attachments: root.viewModel.composerInput.attachments
            onRemoveRequested: attachmentID => root.viewModel.composer.removeComposerAttachment(attachmentID)
        }

        // Why the last send or attachment was refused, in full, where the user acted.
        PlainText {
            objectName: "composerRefusal"
            Layout.fillWidth: true
            Layout.leftMargin: 46
            visible: text.length > 0
            text: root.viewModel.composer.refusalText
            wrapMode: Text.WordWrap
            color: Theme.systemOrange
            font.pixelSize: 12
            Accessible.role: Accessible.AlertMessage
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            ComposerPlusButton {
                id: plusButton

                Layout.alignment: Qt.AlignBottom
                isPanelOpen: root.showsPlusPanel
                isPlanMode: root.viewModel.settings.selectedPermissionMode === "plan"
                onHoveredChanged: if (hovered) root.viewModel.composer.refreshUsageIfStale()
                onClicked: {
                    if (!root.showsPlusPanel)
                        root.viewModel.composer.refreshUsageIfStale();
                    root.showsPlusPanel = !root.showsPlusPanel;
                }
            }
            ComposerTextBox {
                id: textBox
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                viewModel: root.viewModel
                isDropTargeted: root.isDropTargeted
                tabLeavesForCard: root.tabLeavesForCard
                onTabIntoCard: root.tabIntoCard()
            }
            ComposerModelSelectorControl {
                Layout.alignment: Qt.AlignBottom
                visible: !root.viewModel.composer.showsStopButton
                selection: root.modelSelection
                popupTopEdge: root.popupTopEdge
            }
            ComposerStopButton {
                Layout.alignment: Qt.AlignBottom
                visible: root.viewModel.composer.showsStopButton
                enabled: !root.viewModel.composer.isComposerButtonDisabled
                toolTipText: root.viewModel.composer.sendButtonTitle
                onClicked: root.viewModel.runs.performPrimaryAction()
            }
        }
    }

    // The popovers are made when first opened (the first screen does not show them) and kept; a
    // Loader makes items only, so each stands in an item of its own. Qt 6.4's Loader cannot make a
    // bound component, so these are unbound and reach the composer's ids by name.
    // qmllint disable unqualified
    Loader {
        id: plusPanelLoader

        active: false
        sourceComponent: Item {
            ComposerPlusPanel {
                parent: plusButton
                // Above the button, clear of the composer's row.
                y: -height - 8
                visible: root.showsPlusPanel
                viewModel: root.viewModel
                isTerminalVisible: root.isTerminalVisible
                isTerminalAvailable: root.isTerminalAvailable
                isDiffVisible: root.isDiffVisible
                branchLineText: root.branchLineText
                hasGitRepository: root.gitRepositoryRoot.length > 0
                onClosed: root.showsPlusPanel = false
                onRowChosen: root.showsPlusPanel = false
                onAttachRequested: root.chooseAttachments()
                onOpenUsageRequested: root.openUsageRequested()
                onOpenSkillsRequested: root.openSkillsRequested()
                onPermissionsRequested: permissionPanelOpening.restart()
                onOpenGitHubRequested: root.openGitHubRequested()
                onOpenVersionHistoryRequested: root.openVersionHistoryRequested()
                onToggleTerminalRequested: root.toggleTerminalRequested()
                onToggleDiffRequested: root.toggleDiffRequested()
            }
        }
    }
    onShowsPlusPanelChanged: if (root.showsPlusPanel)
        plusPanelLoader.active = true

    // The approval-mode menu opens once the plus panel has gone.
    Timer {
        id: permissionPanelOpening

        interval: 200
        onTriggered: root.showsPermissionPanel = true
    }

    Loader {
        id: approvalMenuLoader

        active: false
        sourceComponent: Item {
            ComposerApprovalMenu {
                parent: plusButton
                y: -height - 8
                visible: root.showsPermissionPanel
                viewModel: root.viewModel
                onClosed: root.showsPermissionPanel = false
                onModeChosen: root.showsPermissionPanel = false
            }
        }
    }
    onShowsPermissionPanelChanged: if (root.showsPermissionPanel)
        approvalMenuLoader.active = true
    // qmllint enable unqualified

    FileDialog {
        id: attachmentDialog

        objectName: "composerAttachmentDialog"
        title: qsTr("Select files or photos to attach")
        fileMode: FileDialog.OpenFiles
        onAccepted: root.viewModel.composer.addComposerAttachments(selectedFiles)
    }
}
