import QtQuick
import Corvane.Ui.Usage
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Accounts

// The setting that lets the store move to another account when the active one runs out.
Item {
    id: root

    required property ProviderAccountsViewModel accounts

    implicitHeight: row.implicitHeight + 28
    implicitWidth: 480

    UsagePanelBackground {
        anchors.fill: parent
        cornerRadius: 22
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        spacing: 12

        Text {
            Layout.preferredWidth: 18
            text: "\u21BB"
            color: Theme.secondaryText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: qsTr("Switch automatically when a limit runs out")
                color: Theme.primaryText
                font.pixelSize: 13
                font.weight: Font.Medium
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Corvane stays on the account you picked until it’s spent, then moves to the one with the most left.")
                color: Theme.secondaryText
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }
        Switch {
            objectName: "autoSwitchToggle"
            Layout.leftMargin: 12
            checked: root.accounts.autoSwitchEnabled
            onToggled: root.accounts.autoSwitchEnabled = checked
            Accessible.name: qsTr("Switch automatically when a limit runs out")
        }
    }
}
