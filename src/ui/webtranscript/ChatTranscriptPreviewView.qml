import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Timeline
import Corvane.Ui.WebTranscript

// One conversation as the transcript page inside a fixed viewport, for previews: nothing on it
// opens a card or runs an action; a long message can still be opened (`longMessageRequested`).
// Until there is anything to show it says "Loading conversation…". The item makes the preview's
// page feed (`preview`), which the view hands its inputs, and the page's coordinator.
ChatTranscriptPreviewItem {
    id: root

    required property chatMessageList messages
    required property string conversationID
    required property bool isLive
    // Which of the chat's runs are live.
    required property TimelineHost host
    property string renderCacheIdentity: root.conversationID
    property size nativeViewportSize: Qt.size(0, 0)
    property real nativeViewportCornerRadius: 0
    property real contentTopPadding: 0
    // A number, or undefined to leave room for the remembered composer height.
    property var contentBottomPadding: undefined

    signal longMessageRequested(string messageID)
    signal siriBackdropHeightChanged(real height)
    signal renderStarted
    signal renderReady

    preview.messages: root.messages
    preview.conversationID: root.conversationID
    preview.renderCacheIdentity: root.renderCacheIdentity
    preview.isLive: root.isLive
    preview.host: root.host
    preview.contentTopPadding: root.contentTopPadding
    preview.contentBottomPadding: root.contentBottomPadding
    preview.showImagesEnabled: ChatDisplaySettings.showImages

    Connections {
        target: root.coordinator

        function onLongMessageRequested(messageID: string) {
            root.longMessageRequested(messageID);
        }
        function onSiriBackdropHeightChanged(height: real) {
            root.siriBackdropHeightChanged(height);
        }
        function onRenderStarted() {
            root.renderStarted();
        }
        function onRenderReady() {
            root.renderReady();
        }
    }

    Row {
        anchors.centerIn: parent
        visible: root.preview.isEmpty
        spacing: 8

        BusyIndicator {
            width: 16
            height: 16
            running: parent.visible
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Loading conversation…")
            font.pixelSize: TimelineStyle.subheadlineSize
            color: Theme.secondaryText
        }
    }
    WebTranscriptView {
        anchors.fill: parent
        visible: !root.preview.isEmpty
        coordinator: root.coordinator
        clipsToViewport: true
        nativeViewportSize: root.nativeViewportSize
        nativeViewportCornerRadius: root.nativeViewportCornerRadius
    }
}
