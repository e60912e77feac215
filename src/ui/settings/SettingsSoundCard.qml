import QtQuick
import QtQuick.Controls.Basic
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Settings

// "Sound": the switch of every sound, the volume, the ambient bed and the charge's preview; the
// last three are dimmed and inert while sound is off.
SettingsSectionCard {
    id: root

    required property AppViewModel viewModel
    required property SettingsScreenModel screen
    readonly property real dependentOpacity: screen.soundEnabled ? 1 : 0.4

    title: qsTr("Sound")

    SettingsRow {
        title: qsTr("Sound")
        subtitle: qsTr("Sending, finishing, and the seismic charge on the first message of a chat.")
        SettingsSwitch {
            objectName: "soundSwitch"
            accessibleName: qsTr("Sound")
            showsValueText: true
            checked: root.screen.soundEnabled
            onToggled: on => root.screen.soundEnabled = on
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("Volume")
        subtitle: qsTr("Everything the app plays, relative to the system volume.")
        Row {
            objectName: "volumeControl"
            spacing: 12
            enabled: root.screen.soundEnabled
            opacity: root.dependentOpacity
            Slider {
                objectName: "volumeSlider"
                width: 160
                anchors.verticalCenter: parent.verticalCenter
                from: 0
                to: 1
                value: root.screen.soundVolume
                Accessible.name: qsTr("Volume")
                onMoved: root.screen.soundVolume = value
            }
            PlainText {
                objectName: "volumeText"
                width: Math.max(40, implicitWidth)
                anchors.verticalCenter: parent.verticalCenter
                text: root.screen.volumeText
                color: Theme.secondaryText
                font.pixelSize: 12
                horizontalAlignment: Text.AlignRight
            }
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("Engine idle")
        subtitle: qsTr("Optional ambience for the new chat screen. Off by default; fades out when Corvane isn't in front.")
        SettingsSwitch {
            objectName: "spaceFieldBedSwitch"
            accessibleName: qsTr("Engine idle")
            enabled: root.screen.soundEnabled
            opacity: root.dependentOpacity
            checked: root.screen.spaceFieldBed
            onToggled: on => root.screen.spaceFieldBed = on
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("Seismic charge")
        subtitle: qsTr("Hear the two-second charge on its own, without the animation.")
        SettingsCapsuleButton {
            objectName: "seismicPreviewButton"
            text: qsTr("Play")
            enabled: root.screen.soundEnabled
            opacity: root.dependentOpacity
            onClicked: root.viewModel.sound.previewSeismicCharge()
        }
    }
}
