import QtQuick
import Corvane.Ui.Settings

// "Appearance": the glass's opacity and the new-chat starfield.
SettingsSectionCard {
    id: root

    required property SettingsScreenModel screen

    title: qsTr("Appearance")

    SettingsRow {
        title: qsTr("More Opaque Glass")
        subtitle: qsTr("Add a stronger tint to the glass backgrounds.")
        SettingsSwitch {
            objectName: "moreOpaqueGlassSwitch"
            accessibleName: qsTr("More Opaque Glass")
            showsValueText: true
            checked: root.screen.moreOpaqueGlass
            onToggled: on => root.screen.moreOpaqueGlass = on
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("New chat starfield")
        subtitle: root.screen.starfieldDetail
        RoundedSegmentedPicker {
            objectName: "starfieldPicker"
            accessibleName: qsTr("New chat starfield")
            options: [{ label: qsTr("Classic"), value: "classic" }, { label: qsTr("Dense"), value: "dense" },
                { label: qsTr("Warp"), value: "hyperspace" }, { label: qsTr("Nova"), value: "supernova" }]
            selection: root.screen.warpIntensity
            onChosen: value => root.screen.warpIntensity = value
        }
    }
}
