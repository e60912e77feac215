import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// A user message: in full up to `collapseThresholdCharacters` UTF-16 units, else a clipped preview
// on a document card with the message's skill chips, which opens the whole message in a sheet.
Item {
    id: root

    required property string markdown
    property color textColor: Theme.primaryText
    property color linkColor: Theme.accent
    property bool expandsToMaxWidth: true
    property string reasoningEffort
    property string executionMode: "standard"
    property var selectedSkills: []
    property int collapseThresholdCharacters: 2500
    property int previewCharacterLimit: 1200
    property int lightweightCollapsedPreviewThresholdCharacters: 2500
    property real collapsedMaxHeight: 220
    property bool isShowingFullMessage: false
    readonly property bool collapses: CollapsibleMessageText.collapses(root.markdown, root.collapseThresholdCharacters)

    implicitWidth: collapses ? (card.item ? (card.item as Item).implicitWidth : 0) : full.implicitWidth
    implicitHeight: collapses ? (card.item ? (card.item as Item).implicitHeight : 0) : full.implicitHeight

    onCollapsesChanged: if (!collapses) root.isShowingFullMessage = false

    ChatMarkdownView {
        id: full

        visible: !root.collapses
        width: root.width
        markdown: root.collapses ? "" : root.markdown
        textColor: root.textColor
        linkColor: root.linkColor
        expandsToMaxWidth: root.expandsToMaxWidth
        allowsDeferredRendering: true
    }

    // The card of a long message is made only for one: most messages are shorter.
    Loader {
        id: card

        active: root.collapses

        // qmllint disable unqualified
        sourceComponent: LongMessageDocumentButton {
            id: button

            objectName: "longMessageCard"
            width: root.expandsToMaxWidth ? root.width : Math.min(implicitWidth, root.width)
            effort: root.reasoningEffort
            executionMode: root.executionMode
            onClicked: root.isShowingFullMessage = true
            onVisibleChanged: if (!visible) root.isShowingFullMessage = false

            Column {
                width: button.availableWidth
                height: Math.min(implicitHeight, root.collapsedMaxHeight)
                spacing: 8
                clip: true

                SelectedSkillChipRow {
                    skills: root.selectedSkills
                }
                ChatMarkdownView {
                    visible: root.collapses && !CollapsibleMessageText.usesLightweightPreview(root.markdown, root.lightweightCollapsedPreviewThresholdCharacters)
                    width: parent.width
                    markdown: visible ? CollapsibleMessageText.previewMarkdown(root.markdown, root.collapseThresholdCharacters, root.previewCharacterLimit) : ""
                    textColor: MessageDocumentWords.textColor
                    linkColor: MessageDocumentWords.linkColor
                    isSelectionEnabled: false
                    expandsToMaxWidth: root.expandsToMaxWidth
                    allowsDeferredRendering: true
                }
                PlainText {
                    objectName: "collapsedPreviewText"
                    visible: root.collapses && CollapsibleMessageText.usesLightweightPreview(root.markdown, root.lightweightCollapsedPreviewThresholdCharacters)
                    width: root.expandsToMaxWidth ? parent.width : Math.min(implicitWidth, parent.width)
                    text: visible ? CollapsibleMessageText.previewText(root.markdown, root.collapseThresholdCharacters, root.previewCharacterLimit) : ""
                    color: MessageDocumentWords.textColor
                    font.pixelSize: 14
                    lineHeight: 1.0
                    wrapMode: Text.Wrap
                }
            }
        }
        // qmllint enable unqualified
    }

    // The sheet is made only while it is up.
    Loader {
        active: root.isShowingFullMessage

        // qmllint disable unqualified
        sourceComponent: FullChatMessageSheet {
            markdown: root.markdown
            reasoningEffort: root.reasoningEffort
            executionMode: root.executionMode
            selectedSkills: root.selectedSkills
            onClosed: root.isShowingFullMessage = false
            Component.onCompleted: open()
        }
        // qmllint enable unqualified
    }
}
