import QtQuick
import QtQuick.Controls.Basic
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Settings

// The settings screen: one scrolling column of cards, at most 1000 wide and centred. Every control
// acts at once; there is no Save.
Flickable {
    id: root

    required property AppViewModel viewModel
    // The screen's preferences, texts and diagnostics, made by the window's parts while it shows.
    required property SettingsScreenModel screen
    property bool isLoggingOut: false

    objectName: "settingsScreen"
    contentWidth: width
    contentHeight: column.implicitHeight + 58 + 14 + 24
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
    }

    Connections {
        target: root.viewModel
        function onClaudeLogoutFinished() {
            root.isLoggingOut = false;
        }
    }

    Column {
        id: column

        objectName: "settingsColumn"
        width: Math.min(1000, root.width - 40)
        x: (root.width - width) / 2
        y: 58 + 14
        spacing: 20

        Text {
            text: qsTr("Manage app behavior and preferences.")
            color: Theme.secondaryText
            font.pixelSize: 13
        }
        SettingsGeneralCard {
            objectName: "generalCard"
            width: column.width
            viewModel: root.viewModel
            screen: root.screen
        }
        SettingsAppearanceCard {
            width: column.width
            screen: root.screen
        }
        SettingsSoundCard {
            objectName: "soundCard"
            width: column.width
            viewModel: root.viewModel
            screen: root.screen
        }
        SettingsNotificationsCard {
            width: column.width
            screen: root.screen
        }
        SettingsComputerUseCard {
            objectName: "computerUseCard"
            width: column.width
            screen: root.screen
        }
        SettingsSectionCard {
            width: column.width
            title: qsTr("Sidebar")

            SettingsRow {
                title: qsTr("Reset customizations")
                subtitle: qsTr("Clear custom titles, hidden folders, and ordering.")
                SettingsCapsuleButton {
                    objectName: "resetSidebarButton"
                    destructive: true
                    text: qsTr("Reset")
                    onClicked: resetDialog.open()
                }
            }
        }
        SettingsSectionCard {
            width: column.width
            title: qsTr("About")

            SettingsRow {
                title: qsTr("Version")
                subtitle: root.screen.systemVersion
                PlainText {
                    objectName: "appVersionText"
                    text: root.screen.appVersion
                    color: Theme.secondaryText
                    font.pixelSize: 12
                }
            }
        }
        SettingsProvidersCard {
            objectName: "providersCard"
            width: column.width
            viewModel: root.viewModel
            screen: root.screen
        }
        SettingsAccountCard {
            objectName: "accountCard"
            width: column.width
            viewModel: root.viewModel
            isLoggingOut: root.isLoggingOut
            onLogoutRequested: logoutDialog.open()
        }
    }

    SettingsConfirmDialog {
        id: logoutDialog

        parent: root
        objectName: "logoutDialog"
        title: qsTr("Log out of Claude?")
        message: qsTr("This signs out your Claude CLI account and returns Corvane to the login screen.")
        actionText: qsTr("Log Out")
        onConfirmed: {
            root.isLoggingOut = true;
            root.viewModel.logoutClaude();
        }
    }
    SettingsConfirmDialog {
        id: resetDialog

        parent: root
        objectName: "resetSidebarDialog"
        title: qsTr("Reset sidebar customizations?")
        message: qsTr("This clears custom project titles, hidden projects, and your sidebar ordering.")
        actionText: qsTr("Reset")
        onConfirmed: root.viewModel.sidebar.resetSidebarCustomizations()
    }
}
