import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// A line of the agent's own prose, as markdown in the secondary colour, with the icon of the
// application it names in front when one is found. Selectable once the run has finished.
Row {
    id: root

    required property string text
    required property string applicationName
    required property bool isLive

    spacing: icon.available ? 8 : 0

    ApplicationIcon {
        id: icon

        y: 2
        width: available ? 16 : 0
        height: 16
        applicationName: root.applicationName
    }
    TimelineMarkdownText {
        width: root.width - icon.width - root.spacing
        markdown: root.text
        selectable: !root.isLive
        color: Theme.secondaryText
    }
}
