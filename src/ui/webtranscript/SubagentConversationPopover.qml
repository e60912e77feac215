pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.WebTranscript

// A subagent's own conversation, read without leaving the chat: a header naming the subagent and its
// transcript as a page, refreshed while the subagent works. The owner loads the messages when the
// refresh asks for them.
Pane {
    id: root

    required property string name
    required property SubagentConversationRefresh refresh

    signal closeRequested
    signal longMessageRequested(string messageID)

    implicitWidth: 620
    implicitHeight: 520
    padding: 0

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8

            Label {
                text: "\u{1F465}"
                Accessible.ignored: true
            }
            Label {
                textFormat: Text.PlainText
                text: root.name
                font.weight: Font.DemiBold
                font.pixelSize: 15
                elide: Text.ElideRight
                Layout.maximumWidth: 360
            }
            Label {
                text: qsTr("Subchat")
                opacity: 0.6
            }
            Item {
                Layout.fillWidth: true
            }
            ToolButton {
                text: "\u2715"
                Accessible.name: qsTr("Close subchat")
                ToolTip.text: qsTr("Close subchat")
                ToolTip.visible: hovered
                onClicked: root.closeRequested()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Qt.rgba(1, 1, 1, 0.12)
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.centerIn: parent
                visible: root.refresh.loading
                spacing: 8

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: root.refresh.loading
                }
                Label {
                    text: qsTr("Loading subchat…")
                    opacity: 0.7
                }
            }

            Label {
                anchors.centerIn: parent
                visible: !root.refresh.loading && root.refresh.empty
                text: qsTr("No messages yet")
                opacity: 0.7
            }

            WebTranscriptView {
                anchors.fill: parent
                visible: !root.refresh.loading && !root.refresh.empty
                coordinator: WebTranscriptCoordinator {
                    content: root.refresh.content
                    topPadding: 16
                    bottomPadding: 16
                    onLongMessageRequested: messageID => root.longMessageRequested(messageID)
                }
            }
        }
    }
}
