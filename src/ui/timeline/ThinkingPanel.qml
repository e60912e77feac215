import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// Everything a finished run did: every timeline row (also the narration the main list drops) and
// the edited files no row names, in a panel 500 wide that scrolls past 360. The panel floats over
// the conversation, so its ground is opaque: the answer under it never shows through its rows.
Item {
    id: root

    required property AgentRunTimeline timeline

    signal closeRequested

    implicitWidth: 500
    implicitHeight: content.height + 32

    SoftShadow {
        anchors.fill: parent
        radius: 22
        blur: 28
        offsetY: 14
        strength: 0.16
    }
    Rectangle {
        objectName: "thinkingPanelGround"
        anchors.fill: parent
        radius: 22
        color: Theme.windowBackground
    }
    GlassSurface {
        anchors.fill: parent
        radius: 22
        moreOpaque: true
    }
    Rectangle {
        anchors.fill: parent
        radius: 22
        color: "transparent"
        border.width: 1
        border.color: TimelineStyle.faded(Theme.secondaryText, 0.18)
    }
    Column {
        id: content

        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        Item {
            width: content.width
            height: 24

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    name: "brain.head.profile"
                    color: Theme.primaryText
                }
                Text {
                    text: qsTr("Thinking")
                    font.pixelSize: TimelineStyle.headlineSize
                    font.weight: Font.DemiBold
                    color: Theme.primaryText
                }
            }
            ScaleOnPressButton {
                anchors.right: parent.right
                width: 24
                height: 24
                pressedScale: 0.9
                pressedOpacity: 1
                duration: 0.2
                onClicked: root.closeRequested()
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Close thinking")
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Close thinking")
                Accessible.onPressAction: root.closeRequested()

                background: Rectangle {
                    radius: 12
                    color: Theme.glassFill
                    border.width: 1
                    border.color: Theme.glassStroke
                }
                contentItem: SymbolIcon {
                    implicitWidth: 11
                    implicitHeight: 11
                    name: "xmark"
                    color: Theme.primaryText
                }
            }
        }
        ScrollView {
            id: scroller

            width: content.width
            height: Math.min(360, rows.implicitHeight)
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            TimelineRows {
                id: rows

                width: scroller.availableWidth
                rows: root.timeline.thinkingRows
                timeline: root.timeline
            }
        }
    }
}
