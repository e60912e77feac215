import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// The row above the first message while older messages are hidden: a glass capsule button with the
// pane's title ("Load 64 earlier messages", "Show earlier messages"), a small busy indicator in its
// place while they load, and the pane's count line below ("Showing latest 72 of 200 messages").
Column {
    id: root

    required property string title
    required property string subtitle
    required property bool isLoading

    signal loadMore

    topPadding: 4
    spacing: 8

    TextMetrics {
        id: titleMetrics

        text: root.title
        font.pixelSize: TimelineStyle.subheadlineSize
        font.weight: Font.DemiBold
    }

    AbstractButton {
        id: button

        objectName: "historyLoadButton"
        anchors.horizontalCenter: parent.horizontalCenter
        enabled: !root.isLoading
        leftPadding: 14
        rightPadding: 14
        topPadding: 8
        bottomPadding: 8
        Accessible.name: root.isLoading ? qsTr("Loading earlier messages") : root.title
        onClicked: root.loadMore()

        background: Item {
            GlassSurface {
                anchors.fill: parent
                radius: height / 2
                opacity: root.isLoading ? 0.7 : button.hovered ? 1 : 0.9
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: "transparent"
                border.width: 1
                border.color: TimelineStyle.faded(Theme.secondaryText, 0.22)
            }
        }
        contentItem: Item {
            implicitWidth: root.isLoading ? 16 : Math.ceil(titleMetrics.advanceWidth)
            implicitHeight: root.isLoading ? 16 : Math.ceil(titleMetrics.height)

            BusyIndicator {
                anchors.centerIn: parent
                width: 16
                height: 16
                visible: root.isLoading
                running: root.isLoading
            }
            PlainText {
                anchors.centerIn: parent
                visible: !root.isLoading
                text: root.title
                font: titleMetrics.font
                color: Theme.primaryText
            }
        }
    }
    PlainText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.subtitle
        font.pixelSize: TimelineStyle.captionSize
        color: Theme.secondaryText
    }
}
