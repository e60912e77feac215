import QtQuick
import Corvane.Ui.Settings

// "Notifications": the completion notifications, and the desktop's own notification settings where
// the desktop has a settings program this knows.
SettingsSectionCard {
    id: root

    required property SettingsScreenModel screen

    title: qsTr("Notifications")

    SettingsRow {
        title: qsTr("Completion notifications")
        subtitle: qsTr("Notify when an agent response finishes.")
        SettingsSwitch {
            objectName: "notificationsSwitch"
            accessibleName: qsTr("Completion notifications")
            checked: root.screen.notificationsEnabled
            onToggled: on => root.screen.notificationsEnabled = on
        }
    }
    SettingsDivider {
        visible: root.screen.hasNotificationSettings
    }
    SettingsRow {
        objectName: "notificationSettingsRow"
        visible: root.screen.hasNotificationSettings
        title: qsTr("Desktop settings")
        subtitle: qsTr("Open the desktop's notification settings.")
        SettingsCapsuleButton {
            objectName: "openNotificationSettingsButton"
            text: qsTr("Open")
            onClicked: root.screen.openNotificationSettings()
        }
    }
}
