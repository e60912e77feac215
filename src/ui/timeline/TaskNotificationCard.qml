import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// A background task's notice: a status icon (a check when completed, else a blue dot that breathes),
// the agent's name and status, the summary, and how long it took, its tokens and tool uses.
Item {
    id: root

    required property taskNotificationInfo info
    readonly property color accent: root.info.isCompleted ? TimelineStyle.green : TimelineStyle.blue

    implicitHeight: content.implicitHeight + 20
    Accessible.role: Accessible.Grouping
    Accessible.name: root.info.title + ", " + root.info.statusLabel

    GlassSurface {
        anchors.fill: parent
        radius: 12
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: TimelineStyle.faded(root.accent, 0.25)
    }
    Row {
        id: content

        x: 12
        y: 10
        width: root.width - 24
        spacing: 12

        TaskStatusIcon {
            completed: root.info.isCompleted
        }
        Column {
            width: content.width - 32
            spacing: 6

            Row {
                spacing: 8

                PlainText {
                    id: titleText

                    text: root.info.title
                    font.pixelSize: TimelineStyle.subheadlineSize
                    font.bold: true
                    color: Theme.primaryText
                    elide: Text.ElideRight
                }
                PlainText {
                    anchors.baseline: titleText.baseline
                    text: root.info.statusLabel
                    font.pixelSize: TimelineStyle.captionSize
                    font.weight: Font.DemiBold
                    color: root.accent
                }
            }
            PlainText {
                visible: root.info.detail.length > 0
                width: parent.width
                text: root.info.detail
                font.pixelSize: TimelineStyle.captionSize
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
            Row {
                spacing: 12

                Repeater {
                    model: [{ symbol: "clock", text: root.info.durationText },
                        { symbol: "sparkles", text: root.info.tokensText },
                        { symbol: "wrench", text: root.info.toolsText }]

                    Row {
                        required property var modelData

                        visible: modelData.text.length > 0
                        spacing: 4

                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 10
                            height: 10
                            name: parent.modelData.symbol
                            color: Theme.tertiaryText
                        }
                        PlainText {
                            text: parent.modelData.text
                            font.pixelSize: TimelineStyle.caption2Size
                            color: Theme.tertiaryText
                        }
                    }
                }
            }
        }
    }
}
