import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// "+a" in green and "-d" in red, as an edited file or the file badge shows them (the counts come
// raised to 0).
Row {
    id: root

    required property real additions
    required property real deletions
    property real pixelSize: TimelineStyle.bodySize
    property int weight: Font.Normal

    spacing: 6

    PlainText {
        text: "+" + root.additions
        color: TimelineStyle.green
        font.pixelSize: root.pixelSize
        font.weight: root.weight
    }
    PlainText {
        text: "-" + root.deletions
        color: TimelineStyle.red
        font.pixelSize: root.pixelSize
        font.weight: root.weight
    }
}
