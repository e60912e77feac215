import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.RichContent
import Corvane.Ui.Timeline

// A line of the agent's own prose, as markdown in the secondary colour, with the icon of the
// application it names in front when one is found. While the run is live the text streams in at a
// steady pace (drawn plain until it ends); once it has finished it is drawn as markdown and can be
// selected. The live and the finished text are two views: a run that ends replaces the one with the
// other.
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
    Loader {
        width: root.width - icon.width - root.spacing
        sourceComponent: root.isLive ? streaming : finished
    }
    // The views are made by the loader, which Qt 6.4 does not allow for bound components.
    // qmllint disable unqualified
    Component {
        id: streaming

        StreamingChatMarkdownView {
            objectName: "timelineStreamingText"
            width: root.width - icon.width - root.spacing
            markdown: root.text
            isStreaming: true
            textColor: Theme.secondaryText
            linkColor: Theme.accent
        }
    }
    Component {
        id: finished

        ChatMarkdownView {
            width: root.width - icon.width - root.spacing
            markdown: root.text
            textColor: Theme.secondaryText
            linkColor: Theme.accent
            allowsDeferredRendering: true
        }
    }
    // qmllint enable unqualified
}
