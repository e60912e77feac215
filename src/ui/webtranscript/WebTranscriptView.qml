pragma ComponentBehavior: Bound
import QtQuick
import QtWebEngine
import Corvane.Ui.WebTranscript

// The transcript page in its web view, filling the host edge to edge or, with a native viewport
// size, shown through a centred rounded viewport while the page keeps the host's size. The
// coordinator decides every render; the view only hosts the page and passes its requests on.
Item {
    id: root

    required property WebTranscriptCoordinator coordinator
    property bool clipsToViewport: false
    property size nativeViewportSize: Qt.size(0, 0)
    property real nativeViewportCornerRadius: 0
    readonly property WebEngineView webView: page

    readonly property rect viewportRect: WebViewHostGeometry.viewportRect(Qt.size(root.width, root.height),
                                                                          root.nativeViewportSize)

    clip: root.clipsToViewport

    Rectangle {
        id: viewport

        x: root.viewportRect.x
        y: root.viewportRect.y
        width: root.viewportRect.width
        height: root.viewportRect.height
        color: "transparent"
        radius: WebViewHostGeometry.cornerRadius(Qt.size(root.width, root.height), root.nativeViewportSize,
                                                 root.nativeViewportCornerRadius)
        clip: root.clipsToViewport || root.viewportRect.width < root.width || root.viewportRect.height < root.height

        WebEngineView {
            id: page

            x: -viewport.x
            y: -viewport.y
            width: root.width
            height: root.height
            backgroundColor: "transparent"
            profile: root.coordinator.profile
            webChannel: root.coordinator.channel
            settings.javascriptCanOpenWindows: false
            settings.localContentCanAccessFileUrls: false
            settings.localContentCanAccessRemoteUrls: false
            settings.pluginsEnabled: false
            settings.focusOnNavigationEnabled: false
            settings.navigateOnDropEnabled: false

            onNavigationRequested: request => root.coordinator.handleNavigationRequest(request)
            onNewWindowRequested: request => root.coordinator.handleNewWindowRequest(request)
            onRenderProcessTerminated: root.coordinator.handleRenderProcessTerminated()
            onContextMenuRequested: request => {
                request.accepted = true;
                menu.open(request);
            }
            Component.onCompleted: root.coordinator.webView = page
        }
    }

    TranscriptContextMenu {
        id: menu

        webView: page
    }
}
