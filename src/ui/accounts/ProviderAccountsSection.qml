import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Accounts

// The accounts block of the usage dashboard: the Claude deck, the Codex deck and the automatic
// switch. Each time it comes on screen the store refreshes every account.
ColumnLayout {
    id: root

    required property ProviderAccountsViewModel accounts

    spacing: 16

    Component.onCompleted: root.accounts.refreshAll()
    onVisibleChanged: if (visible) root.accounts.refreshAll()

    ProviderAccountDeck {
        objectName: "claudeDeck"
        Layout.fillWidth: true
        deck: root.accounts.claude
    }
    ProviderAccountDeck {
        objectName: "codexDeck"
        Layout.fillWidth: true
        deck: root.accounts.codex
    }
    AutoSwitchRow {
        Layout.fillWidth: true
        accounts: root.accounts
    }
}
