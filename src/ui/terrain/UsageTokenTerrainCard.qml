pragma ComponentBehavior: Bound
import QtQuick
import QtWebEngine
import Corvane.Ui.Terrain

// The token terrain card: the heaviest projects as peaks of a landscape that the page draws and the
// user orbits, zooms and resets there. The page draws its own background and rounded corners; the
// card adds the outline. `peaksJson` is the dashboard's (terrainPeaksJson).
Item {
    id: root

    required property string peaksJson
    property real terrainHeight: 334
    property real cornerRadius: 28

    implicitHeight: root.terrainHeight

    UsageTokenTerrainPage {
        id: terrain

        peaksJson: root.peaksJson
    }

    WebEngineView {
        id: view

        objectName: "tokenTerrainWebView"
        anchors.fill: parent
        backgroundColor: "transparent"
        profile: terrain.profile
        url: terrain.url
        settings.javascriptCanOpenWindows: false
        settings.localContentCanAccessFileUrls: false
        settings.localContentCanAccessRemoteUrls: false
        settings.pluginsEnabled: false
        settings.focusOnNavigationEnabled: false
        settings.navigateOnDropEnabled: false
        settings.showScrollBars: false
        // Turned with the pointer only: Tab passes it by.
        activeFocusOnTab: false

        onNavigationRequested: request => terrain.handleNavigationRequest(request)
        Component.onCompleted: {
            terrain.keepDragsIn(view);
            terrain.showToAssistiveTechnology(view);
        }
        // No menu (back, reload, view source) and no new window: the page is a picture to turn.
        onContextMenuRequested: request => {
            request.accepted = true;
        }
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        radius: root.cornerRadius
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.16)
    }
}
