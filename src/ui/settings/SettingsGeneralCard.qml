import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Settings

// "General": the usage preview, the Gauntlet loop, the default permission mode and the sidebar's
// two limits.
SettingsSectionCard {
    id: root

    required property AppViewModel viewModel
    required property SettingsScreenModel screen

    title: qsTr("General")

    SettingsRow {
        title: qsTr("Usage hover preview")
        subtitle: qsTr("Show a quick usage popover from the sidebar.")
        SettingsSwitch {
            objectName: "usageHoverPreviewSwitch"
            accessibleName: qsTr("Usage hover preview")
            checked: root.screen.usageHoverPreview
            onToggled: on => root.screen.usageHoverPreview = on
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("Gauntlet Loop")
        subtitle: qsTr("Show the build, critique, and improve loop in the model picker.")
        SettingsSwitch {
            objectName: "gauntletLoopSwitch"
            accessibleName: qsTr("Gauntlet Loop")
            checked: root.screen.gauntletLoop
            onToggled: on => root.screen.gauntletLoop = on
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("Default tool permissions")
        subtitle: qsTr("Default mode for new runs.")
        RoundedSegmentedPicker {
            objectName: "permissionModePicker"
            accessibleName: qsTr("Default tool permissions")
            options: [{ label: qsTr("Ask"), value: "ask" }, { label: qsTr("Auto"), value: "auto" },
                { label: qsTr("Full access"), value: "fullAccess" }]
            selection: root.viewModel.settings.nonPlanPermissionMode
            onChosen: value => root.viewModel.settings.selectApprovalMode(value)
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("Show recent threads")
        subtitle: qsTr("Based on latest activity. Older threads stay saved and can be shown anytime.")
        SettingsCapsuleMenu {
            objectName: "threadAgeMenu"
            label: qsTr("Show recent threads")
            readonly property int days: root.viewModel.settings.threadVisibilityMaxAgeDays
            text: root.screen.ageText(days)
            current: days
            entries: root.screen.ageOptions(days)
            onChosen: value => root.viewModel.settings.threadVisibilityMaxAgeDays = value
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("Show up to")
        subtitle: qsTr("How many main threads to keep in the sidebar. Subthreads stay with their parent.")
        SettingsCapsuleMenu {
            objectName: "threadCountMenu"
            label: qsTr("Show up to")
            readonly property int count: root.viewModel.settings.threadVisibilityMaxPrimaryThreads
            text: root.screen.countText(count)
            current: count
            entries: root.screen.countOptions(count)
            onChosen: value => root.viewModel.settings.threadVisibilityMaxPrimaryThreads = value
        }
    }
}
