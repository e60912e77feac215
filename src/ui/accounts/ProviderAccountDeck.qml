pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui.Usage
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Accounts

// One provider's panel: its mark, name and summary, and a sideways row of its account cards
// followed by the add card.
Item {
    id: root

    required property ProviderAccountDeckViewModel deck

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
                PlainText {
                    text: root.deck.name
                    color: Theme.primaryText
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                PlainText {
                    objectName: "deckSummary"
                    text: root.deck.summary
                    color: Theme.secondaryText
                    font.pixelSize: 12
                }
            }
        }

        // The card row scrolls sideways without a bar and draws past its edges, so a hovered card
        // or the active card's halo at either end is not cut off.
        Flickable {
            objectName: "accountCards"
            Layout.fillWidth: true
            Layout.leftMargin: -6
            Layout.rightMargin: -6
            Layout.preferredHeight: cardRow.height + 16
            contentWidth: cardRow.width + 12
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: false

            Row {
                id: cardRow
                x: 6
                y: 8
                spacing: 12

                Repeater {
                    model: root.deck.cards
                    delegate: ProviderAccountCard {
                        deck: root.deck
                    }
                }
                AddAccountCard {
                    deck: root.deck
                }

                add: Transition {
                    enabled: !MotionPreferences.reduceMotion
                    NumberAnimation { properties: "opacity"; from: 0; to: 1; duration: 250 }
                    NumberAnimation { properties: "scale"; from: 0.85; to: 1; duration: 250 }
                }
                move: Transition {
                    enabled: !MotionPreferences.reduceMotion
                    NumberAnimation { properties: "x"; duration: 250; easing.type: Easing.OutCubic }
                }
            }
        }
    }
}
