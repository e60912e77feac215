pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtWebEngine

// The page's short context menu: copying the selection, a link's address or an image, and nothing
// that would open, download, reload or inspect.
Menu {
    id: root

    required property WebEngineView webView
    property bool hasSelection: false
    property bool hasLink: false
    property bool hasImage: false

    function open(request: ContextMenuRequest) {
        root.hasSelection = request.selectedText.length > 0;
        root.hasLink = String(request.linkUrl).length > 0;
        root.hasImage = request.mediaType === ContextMenuRequest.MediaTypeImage;
        if (root.hasSelection || root.hasLink || root.hasImage)
            root.popup();
    }

    MenuItem {
        text: qsTr("Copy")
        visible: root.hasSelection
        height: visible ? implicitHeight : 0
        onTriggered: root.webView.triggerWebAction(WebEngineView.Copy)
    }
    MenuItem {
        text: qsTr("Copy Link")
        visible: root.hasLink
        height: visible ? implicitHeight : 0
        onTriggered: root.webView.triggerWebAction(WebEngineView.CopyLinkToClipboard)
    }
    MenuItem {
        text: qsTr("Copy Image")
        visible: root.hasImage
        height: visible ? implicitHeight : 0
        onTriggered: root.webView.triggerWebAction(WebEngineView.CopyImageToClipboard)
    }
}
