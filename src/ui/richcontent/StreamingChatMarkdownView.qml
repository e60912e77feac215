import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// An agent's text while it streams in and after: committed at a steady pace and drawn plain while
// streaming (no parse per update), then drawn as markdown. New lines are revealed from the top down
// behind a mask with a soft lower edge that glides with the text; with reduced motion the text shows
// at once, and where effects are plain the edge is hard.
Item {
    id: root

    property alias markdown: state.markdown
    property alias isStreaming: state.isStreaming
    property alias textColor: view.textColor
    property alias linkColor: view.linkColor
    readonly property alias streamingState: state
    readonly property bool usesSoftEdge: !RenderCapabilities.usesPlainEffects
    // Where the mask's reveal line stands now, gliding towards the state's value.
    property real revealLine: state.revealedHeight

    implicitHeight: view.implicitHeight

    Behavior on revealLine {
        enabled: state.revealAnimated
        NumberAnimation {
            duration: state.revealResponse * 1000
            easing.type: Easing.OutCubic
        }
    }

    StreamingChatMarkdownState {
        id: state
        reduceMotion: MotionPreferences.reduceMotion
        contentHeight: view.implicitHeight
        active: root.visible
    }

    Item {
        id: clipper

        width: root.width
        height: !state.isRevealEffectActive ? view.height : Math.max(0, Math.min(view.height, root.revealLine - (root.usesSoftEdge ? state.revealFeather : 0)))
        clip: state.isRevealEffectActive

        ChatMarkdownView {
            id: view

            width: root.width
            markdown: state.shownMarkdown
            forcesPlain: state.isStreaming
            allowsDeferredRendering: true
            expandsToMaxWidth: true
        }
    }

    // The soft edge: the band of text between the fully shown part and the reveal line, faded.
    ShaderEffect {
        readonly property real bandTop: Math.max(0, root.revealLine - state.revealFeather)
        readonly property real bandHeight: Math.max(1, Math.min(state.revealFeather, view.height - bandTop))
        readonly property real revealedHeight: root.revealLine
        readonly property real revealFeather: state.revealFeather
        property variant source: ShaderEffectSource {
            sourceItem: view
            sourceRect: Qt.rect(0, band.bandTop, band.width, band.bandHeight)
            live: true
        }

        id: band
        visible: root.usesSoftEdge && state.isRevealEffectActive && bandTop < view.height
        y: bandTop
        width: root.width
        height: bandHeight
        fragmentShader: "qrc:/Corvane/Ui/RichContent/shaders/streaming_text_reveal.frag.qsb"
    }
}
