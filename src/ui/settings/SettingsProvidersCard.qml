import QtQuick
import QtQuick.Controls.Basic
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Settings

// "AI Providers": the Kimi Code key (connect, replace, remove) with the console link and the last
// key action's message, and the Codex CLI's login and check.
SettingsSectionCard {
    id: root

    required property AppViewModel viewModel
    required property SettingsScreenModel screen
    readonly property bool isKimiConnected: viewModel.session.isKimiConnected

    title: qsTr("AI Providers")

    Connections {
        target: root.viewModel.composer
        function onKimiCodeConnected(error: string) {
            root.screen.finishKimiConnect(error);
            if (error.length === 0)
                root.viewModel.checkClaudeAuthentication();
        }
    }

    SettingsRow {
        title: qsTr("Kimi Code")
        subtitle: root.isKimiConnected
            ? qsTr("Connected through your Kimi membership. The key is stored in the keychain.")
            : qsTr("Use Kimi 3.0 and Kimi 2.6 through the Claude Code agent backend.")
        SecretTextField {
            objectName: "kimiKeyField"
            width: 220
            placeholderText: root.isKimiConnected ? qsTr("Replace API key") : qsTr("Kimi Code API key")
            secret: root.screen.kimiKeyDraft
            font.pixelSize: 12
            color: Theme.primaryText
            placeholderTextColor: Theme.tertiaryText
            background: Rectangle {
                radius: 7
                color: Theme.glassFill
                border.width: 1
                border.color: Theme.glassStroke
            }
            onSecretEdited: secret => root.screen.kimiKeyDraft = secret
        }
        SettingsCapsuleButton {
            objectName: "kimiConnectButton"
            wide: true
            text: root.isKimiConnected ? qsTr("Update") : qsTr("Connect")
            enabled: root.screen.canConnectKimi
            opacity: enabled ? 1 : 0.5
            onClicked: root.viewModel.composer.connectKimiCode(root.screen.kimiKeyDraft)
        }
        SettingsCapsuleButton {
            objectName: "kimiDisconnectButton"
            visible: root.isKimiConnected
            destructive: true
            text: qsTr("Disconnect")
            onClicked: {
                root.viewModel.composer.disconnectKimiCode();
                root.screen.noteKimiDisconnected();
            }
        }
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("Kimi membership key")
        subtitle: qsTr("Create a dedicated key in the Kimi Code console. Platform API keys use a different billing system.")
        SettingsCapsuleButton {
            objectName: "kimiConsoleLink"
            visible: root.screen.kimiConsoleAddress.length > 0
            text: qsTr("Open Kimi Console")
            onClicked: root.screen.openKimiConsole()
        }
    }
    SettingsDivider {
        visible: root.screen.kimiConnectionMessage.length > 0
    }
    PlainText {
        objectName: "kimiConnectionMessage"
        visible: text.length > 0
        x: 14
        width: parent.width - 28
        topPadding: 12
        bottomPadding: 12
        text: root.screen.kimiConnectionMessage
        color: Theme.secondaryText
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }
    SettingsDivider {}
    SettingsRow {
        title: qsTr("Codex")
        subtitle: root.viewModel.session.codexConnectionDetail
        SettingsCapsuleButton {
            objectName: "codexLoginButton"
            visible: !root.viewModel.session.isCodexConnected
            wide: true
            text: qsTr("Log in via Terminal")
            onClicked: root.viewModel.startCodexTerminalLogin()
        }
        SettingsCapsuleButton {
            objectName: "codexRefreshButton"
            wide: true
            text: qsTr("Refresh")
            onClicked: root.viewModel.beginCodexConnectionCheck()
        }
    }
}
