pragma ComponentBehavior: Bound
import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Conversation

// The card of one agent run in the transcript: what the run does now (or how it ended), the last
// steps of its log, and its answer as it streams in, then its final text.
Item {
    id: root

    required property string messageId
    // The row's card (its "runCard" role), kept current by the conversation's rows.
    required property RunCardModel runCard
    required property real columnWidth
    readonly property RunCardModel card: runCard

    implicitHeight: box.height
    Accessible.role: Accessible.Grouping
    Accessible.name: presentation.headline

    RunCardPresentation {
        id: presentation

        card: root.card
    }

    Rectangle {
        id: box

        x: (root.width - root.columnWidth) / 2
        width: root.columnWidth
        height: column.height + 24
        radius: 16
        color: Qt.rgba(1, 1, 1, 0.035)
        border.width: 1
        border.color: Theme.glassStroke

        Column {
            id: column

            x: 14
            y: 12
            width: box.width - 28
            spacing: 8

            Row {
                spacing: 8

                ThreadLoadingOrb {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: presentation.isRunning
                    width: 14
                    height: 14
                }
                Text {
                    objectName: "runCardHeadline"
                    text: presentation.headline
                    color: Theme.secondaryText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    textFormat: Text.PlainText
                }
            }

            Repeater {
                model: presentation.logTail

                RunCardLogRow {
                    width: column.width
                }
            }

            LongText {
                objectName: "runCardAnswer"
                visible: presentation.answerText.length > 0
                width: column.width
                text: presentation.answerText
            }
        }
    }
}
