pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Accounts

// One provider's panel: its mark, name and summary, and a sideways row of its account cards
// followed by the add card.
Item {
    id: root

    required property ProviderAccountDeckFace deck

    implicitWidth: 720
    implicitHeight: column.implicitHeight + 36
    Accessible.role: Accessible.Grouping
    Accessible.name: root.deck.name + qsTr(" accounts")

    UsagePanelBackground {
        anchors.fill: parent
        cornerRadius: 28
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 18
        spacing: 14

        RowLayout {
            spacing: 10
            AccountProviderIcon {
                provider: root.deck.provider
                size: 22
                frameSize: 34
                cornerRadius: 9
            }
            ColumnLayout {
                spacing: 1
                Text {
                    text: root.deck.name
                    color: Theme.primaryText
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "deckSummary"
                    text: root.deck.summary
                    color: Theme.secondaryText
                    font.pixelSize: 12
                }
            }
        }

        ListView {
            id: cards
            objectName: "accountCards"
            Layout.fillWidth: true
            Layout.leftMargin: -6
            Layout.rightMargin: -6
            Layout.preferredHeight: 186 + 16
            orientation: ListView.Horizontal
            spacing: 12
            clip: false
            leftMargin: 6
            rightMargin: 6
            topMargin: 8
            model: root.deck.cards
            delegate: ProviderAccountCard {
                deck: root.deck
            }
            footer: Item {
                width: 168 + 12
                height: 186
                AddAccountCard {
                    x: 12
                    deck: root.deck
                }
            }
            add: Transition {
                enabled: !MotionPreferences.reduceMotion
                NumberAnimation { properties: "opacity"; from: 0; to: 1; duration: 250 }
                NumberAnimation { properties: "scale"; from: 0.85; to: 1; duration: 250 }
            }
            remove: Transition {
                enabled: !MotionPreferences.reduceMotion
                NumberAnimation { properties: "opacity"; to: 0; duration: 200 }
                NumberAnimation { properties: "scale"; to: 0.85; duration: 200 }
            }
            displaced: Transition {
                enabled: !MotionPreferences.reduceMotion
                NumberAnimation { properties: "x"; duration: 250; easing.type: Easing.OutCubic }
            }
        }
    }
}
