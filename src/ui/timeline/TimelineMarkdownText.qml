import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// Chat text of the run views and bubbles: markdown drawn as rich text (TimelineMarkdown), wrapped
// to the width, selectable when `selectable`. Links open outside the application.
TextEdit {
    id: root

    required property string markdown
    property bool selectable: true
    property real pixelSize: TimelineStyle.bodySize

    readOnly: true
    selectByMouse: root.selectable
    activeFocusOnPress: root.selectable
    // TimelineMarkdown.richText escapes: markdown without its HTML, images as their names, and
    // without markdown the text's HTML escaped.
    textFormat: TextEdit.RichText
    text: TimelineMarkdown.richText(root.markdown, ChatDisplaySettings.markdownEnabled)
    wrapMode: TextEdit.Wrap
    color: Theme.primaryText
    selectionColor: TimelineStyle.faded(Theme.accent, 0.45)
    selectedTextColor: Theme.primaryText
    font.pixelSize: root.pixelSize
    onLinkActivated: link => TimelineMarkdown.openLink(link)

    Accessible.role: Accessible.StaticText
    Accessible.name: root.markdown
}
