import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// A chat text drawn as markdown (or plain, when the user switched markdown off, or for a moment
// while a long text is parsed). Real text: selectable when asked, read by assistive technology.
// Without `expandsToMaxWidth` it is as wide as its text, up to the width it is given.
Item {
    id: root

    property alias markdown: content.markdown
    property alias textColor: content.textColor
    property alias linkColor: content.linkColor
    property bool isSelectionEnabled: true
    property bool expandsToMaxWidth: true
    property alias allowsDeferredRendering: content.allowsDeferredRendering
    // Set while the text still streams in: plain, extended in place.
    property alias forcesPlain: content.forcesPlain
    property alias font: edit.font
    readonly property alias showsRich: content.showsRich
    readonly property alias isRichTextReady: content.isRichTextReady
    readonly property real contentHeight: edit.contentHeight

    // A text item works out its unwrapped width by laying the whole document out again on every
    // change once anything has read its implicit width: a view that takes the full width never does.
    implicitWidth: root.expandsToMaxWidth ? 0 : edit.implicitWidth
    implicitHeight: edit.implicitHeight

    ChatMarkdownText {
        id: content
        document: edit.textDocument
        font: edit.font
        textColor: Theme.primaryText
        linkColor: Theme.accent
        active: root.visible
    }

    TextEdit {
        id: edit

        objectName: "chatMarkdownEdit"
        width: root.expandsToMaxWidth ? root.width : Math.min(implicitWidth, root.width)
        readOnly: true
        selectByMouse: root.isSelectionEnabled
        activeFocusOnPress: root.isSelectionEnabled
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        font.pixelSize: 14
        color: content.textColor
        selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.4)
        Accessible.role: Accessible.StaticText
        Keys.onPressed: event => {
            if (event.matches(StandardKey.Copy)) {
                content.copy(selectionStart, selectionEnd);
                event.accepted = true;
            }
        }
        onLinkActivated: link => content.openLink(link)

        HoverHandler {
            cursorShape: edit.hoveredLink.length > 0 ? Qt.PointingHandCursor : (root.isSelectionEnabled ? Qt.IBeamCursor : Qt.ArrowCursor)
        }
    }
}
