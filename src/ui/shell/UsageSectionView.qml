import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Accounts
import Corvane.Ui.Effects

// The usage section of the main content: for now its "Accounts" block, the accounts of each agent
// CLI with the automatic switch, scrolling when taller than the window.
Flickable {
    id: root

    required property ProviderAccountsFace accounts
    readonly property int cardSpacing: 16

    contentWidth: width
    contentHeight: column.implicitHeight + 120
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: column

        x: 40
        y: 64
        width: Math.min(root.width - 80, 980)
        spacing: root.cardSpacing

        Text {
            objectName: "accountsHeading"
            text: qsTr("Accounts")
            color: Theme.primaryText
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        ProviderAccountsSection {
            objectName: "providerAccountsSection"
            Layout.fillWidth: true
            accounts: root.accounts
            spacing: root.cardSpacing
        }
    }
}
