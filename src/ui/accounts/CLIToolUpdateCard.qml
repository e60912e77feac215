import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvane.Ui.Effects
import Corvane.Ui.Usage
import Corvane.Ui.Accounts

// One update offer: the tool and its new version, what is happening, and Later / Update (or Open
// ChatGPT), the progress, the check of success, or Retry with a close button.
Item {
    id: root

    required property CLIToolUpdateViewModel updates
    required property string tool
    required property string name
    required property string provider
    required property string version
    required property string statusText
    required property string phase
    required property bool isBundled
    required property string tooltip
    property bool reduceMotion: MotionPreferences.reduceMotion
    readonly property usageRingPalette ringPalette: UsageViews.palette(provider)

    // 340 wide, grown (to at most 440) where this desktop's font needs more for the name, the
    // version and the status to show whole beside the buttons.
    implicitWidth: Math.min(440, Math.max(340, Math.ceil(row.implicitWidth) + row.anchors.leftMargin + row.anchors.rightMargin))
    implicitHeight: row.implicitHeight + 20
    scale: hover.hovered && !reduceMotion ? 1.012 : 1
    transformOrigin: Item.TopRight
    Accessible.role: Accessible.Grouping
    Accessible.name: root.name + qsTr(" update")

    HoverHandler { id: hover }
    PlainToolTip {
        visible: hover.hovered
        delay: 600
        text: root.tooltip
    }

    GlassSurface {
        anchors.fill: parent
        radius: 18
        floating: true
    }
    EnergyHaloStroke {
        anchors.fill: parent
        radius: 18
        visible: root.phase === "updating"
        baseColor: root.ringPalette.solid
        highlightColor: "white"
        lineWidth: 1.1
        sweepPeriod: 1.4
        outsetScale: Qt.size(1.006, 1.02)
        reduceMotion: root.reduceMotion
    }

    ColumnLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 12
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            AccountProviderIcon {
                provider: root.provider
                size: 20
                frameSize: 34
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                // The tool's name gives way first: the version is never cut.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    PlainText {
                        objectName: "updateTitle"
                        // Whole pixels: the layout rounds widths down, and a fraction short elides.
                        Layout.fillWidth: true
                        Layout.preferredWidth: Math.ceil(implicitWidth)
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        text: root.name
                        color: Theme.primaryText
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    PlainText {
                        objectName: "updateVersion"
                        Layout.minimumWidth: implicitWidth
                        text: root.version
                        color: Theme.primaryText
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        maximumLineCount: 1
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
                PlainText {
                    objectName: "updateStatus"
                    Layout.fillWidth: true
                    visible: root.phase !== "failed"
                    text: root.statusText
                    color: Theme.secondaryText
                    font.pixelSize: 11
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
            }
            // "Later": plain secondary text, so the card's 340 leave the title and status their room.
            Button {
                id: laterButton
                objectName: "laterButton"
                visible: root.phase === "available"
                text: qsTr("Later")
                leftPadding: 6
                rightPadding: 6
                topPadding: 4
                bottomPadding: 4
                font.pixelSize: 12
                font.weight: Font.Medium
                contentItem: PlainText {
                    text: laterButton.text
                    font: laterButton.font
                    color: laterButton.hovered ? Theme.primaryText : Theme.secondaryText
                }
                background: Item {}
                onClicked: root.updates.dismiss(root.tool)
            }
            // The accent capsule of "Update", "Open ChatGPT" and "Retry".
            Button {
                id: updateButton
                objectName: "updateButton"
                visible: root.phase === "available" || root.phase === "failed"
                text: root.phase === "failed" ? qsTr("Retry") : root.isBundled ? qsTr("Open ChatGPT") : qsTr("Update")
                leftPadding: 12
                rightPadding: 12
                topPadding: 5
                bottomPadding: 5
                font.pixelSize: 12
                font.weight: Font.DemiBold
                contentItem: PlainText {
                    text: updateButton.text
                    font: updateButton.font
                    color: "white"
                }
                background: Rectangle {
                    radius: height / 2
                    opacity: updateButton.down ? 0.85 : 1
                    border.color: Qt.rgba(1, 1, 1, 0.22)
                    border.width: 0.6
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: root.ringPalette.start }
                        GradientStop { position: 1; color: root.ringPalette.end }
                    }
                }
                onClicked: root.phase === "failed" ? root.updates.retry(root.tool) : root.updates.update(root.tool)
            }
            BusyIndicator {
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                visible: root.phase === "updating"
                running: visible
            }
            Text {
                visible: root.phase === "updated"
                text: "\u2714"
                color: "#30d158"
                font.pixelSize: 20
                font.weight: Font.DemiBold
                Accessible.name: qsTr("Updated")
            }
            Button {
                objectName: "closeButton"
                visible: root.phase === "failed"
                text: "\u2715"
                flat: true
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Dismiss until the next release")
                onClicked: root.updates.dismiss(root.tool)
            }
        }
        // A failed update's error under the whole card's width.
        PlainText {
            objectName: "updateError"
            Layout.fillWidth: true
            visible: root.phase === "failed"
            text: root.statusText
            color: Theme.secondaryText
            font.pixelSize: 11
            wrapMode: Text.Wrap
            maximumLineCount: 6
            elide: Text.ElideRight
        }
    }
}
