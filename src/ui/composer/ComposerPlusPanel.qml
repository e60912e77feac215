import QtQuick
import QtQuick.Controls.Basic
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Composer
import Corvane.Ui.Usage

// The popover of the composer's plus button: the rows of what does not fit in the composer's row
// (attaching files, usage, skills, plan mode, the approval mode, GitHub and the version history, the
// terminal and the diff). Its rows are bound to the state, so a change while it is open shows at once. Every row
// closes the panel first (`rowChosen`), then asks for its action; the panel changes nothing itself
// except through the view model's plan-mode switch.
Popup {
    id: root

    required property AppViewModel viewModel
    property bool isTerminalVisible: false
    property bool isTerminalAvailable: false
    property bool isDiffVisible: false
    // The GitHub row's subtitle: the branch, or why there is none.
    property string branchLineText
    property bool hasGitRepository: false
    // The usage rings and status line of the usage row.
    readonly property providerUsageSummary usageSummary: viewModel.usage.summary
    readonly property string usageStatusText: usageSummary.statusText
    // Without a ring to draw (no provider has usage or is loading it) the row shows a gauge.
    readonly property bool hasUsageRings: usageSummary.claude.isVisible || usageSummary.codex.isVisible
    // The rings are emphasized while the pointer is on their row.
    property bool isUsageRowHovered: false
    // Qt 6.4's Loader cannot make a bound component, so this one is unbound and reaches the
    // panel by its id.
    // qmllint disable unqualified
    readonly property Component usageRingsComponent: Component {
        ProviderUsageRings {
            objectName: "usageRings"
            summary: root.usageSummary
            isEmphasized: root.isUsageRowHovered
            size: 42
        }
    }
    // qmllint enable unqualified

    readonly property bool isPlanMode: viewModel.settings.selectedPermissionMode === "plan"
    readonly property string nonPlanMode: viewModel.requests.nonPlanPermissionMode

    signal rowChosen
    signal attachRequested
    signal openUsageRequested
    signal openSkillsRequested
    signal permissionsRequested
    signal openGitHubRequested
    signal openVersionHistoryRequested
    signal toggleTerminalRequested
    signal toggleDiffRequested

    // The subtitle of the Permissions row and the titles of the approval-mode menu.
    function modeTitle(mode: string): string {
        switch (mode) {
        case "ask":
            return qsTr("Ask for approval");
        case "auto":
            return qsTr("Approve for me");
        case "fullAccess":
            return qsTr("Full access");
        case "plan":
            return qsTr("Plan");
        }
        return "";
    }

    function choose(action) {
        root.rowChosen();
        action();
    }

    objectName: "composerPlusPanel"
    onAboutToShow: root.viewModel.composer.refreshUsageIfStale()
    width: 268
    padding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    background: GlassSurface {
        radius: 18
        floating: true
    }

    contentItem: Column {
        spacing: 3

        ComposerMenuRow {
            objectName: "plusPanelAttachmentRow"
            width: parent.width
            imageSource: ImageResources.composerPhotosFilesIcon
            title: qsTr("Attachment")
            subtitle: qsTr("Photos & files")
            onClicked: root.choose(root.attachRequested)
        }
        ComposerMenuRow {
            objectName: "plusPanelUsageRow"
            width: parent.width
            title: qsTr("Usage")
            subtitle: root.usageStatusText
            imageSource: ImageResources.composerUsageIcon
            iconComponent: root.hasUsageRings ? root.usageRingsComponent : null
            // Qt 6.4's Loader cannot make a bound component, so these are unbound and reach the
            // panel's ids by name.
            // qmllint disable unqualified
            usageCard: Component {
                ProviderUsageHoverCard {
                    objectName: "usageHoverCard"
                    summary: root.usageSummary
                    now: root.viewModel.now()
                }
            }
            // qmllint enable unqualified
            onPointerEntered: root.viewModel.composer.refreshUsageIfStale()
            onHoveredChanged: root.isUsageRowHovered = hovered
            onClicked: root.choose(root.openUsageRequested)
        }
        ComposerMenuRow {
            objectName: "plusPanelSkillsRow"
            width: parent.width
            imageSource: ImageResources.composerSkillsIcon
            title: qsTr("Skills")
            subtitle: qsTr("Browse & manage skills")
            onClicked: root.choose(root.openSkillsRequested)
        }
        ComposerMenuRow {
            objectName: "plusPanelPlanModeRow"
            width: parent.width
            imageSource: ImageResources.composerPlanModeIcon
            title: qsTr("Plan mode")
            subtitle: root.isPlanMode ? qsTr("On \u2014 plan before editing") : qsTr("Plan before editing")
            trailingMark: root.isPlanMode ? "\u2713" : ""
            isSelected: root.isPlanMode
            onClicked: root.choose(() => root.viewModel.requests.togglePlanMode())
        }
        ComposerMenuRow {
            objectName: "plusPanelPermissionsRow"
            width: parent.width
            imageSource: ImageResources.composerPermissionsIcon
            title: qsTr("Permissions")
            subtitle: root.modeTitle(root.nonPlanMode)
            tint: root.nonPlanMode === "fullAccess" ? Theme.systemOrange : "transparent"
            onClicked: root.choose(root.permissionsRequested)
        }
        ComposerMenuRow {
            objectName: "plusPanelGitHubRow"
            width: parent.width
            imageSource: ImageResources.composerGitHubIcon
            title: qsTr("GitHub")
            subtitle: root.branchLineText
            onClicked: root.choose(root.openGitHubRequested)
        }
        ComposerMenuRow {
            objectName: "plusPanelVersionHistoryRow"
            width: parent.width
            imageSource: ImageResources.composerHistoryIcon
            title: qsTr("Version History")
            subtitle: root.hasGitRepository ? qsTr("Check out an earlier commit") : qsTr("Not a Git repository")
            isDisabled: !root.hasGitRepository
            onClicked: root.choose(root.openVersionHistoryRequested)
        }
        ComposerMenuRow {
            objectName: "plusPanelTerminalRow"
            width: parent.width
            imageSource: ImageResources.composerTerminalIcon
            title: qsTr("Terminal")
            subtitle: !root.isTerminalAvailable ? qsTr("Open a thread first")
                : (root.isTerminalVisible ? qsTr("Hide the shell") : qsTr("Shell in this project"))
            trailingMark: root.isTerminalVisible ? "\u2713" : ""
            isSelected: root.isTerminalVisible
            isDisabled: !root.isTerminalAvailable
            onClicked: root.choose(root.toggleTerminalRequested)
        }
        ComposerMenuRow {
            objectName: "plusPanelDiffRow"
            width: parent.width
            imageSource: ImageResources.composerDiffIcon
            title: qsTr("Diff")
            subtitle: root.isDiffVisible ? qsTr("Hide working changes") : qsTr("Review working changes")
            trailingMark: root.isDiffVisible ? "\u2713" : ""
            isSelected: root.isDiffVisible
            onClicked: root.choose(root.toggleDiffRequested)
        }
    }
}
