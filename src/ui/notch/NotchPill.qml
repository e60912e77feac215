pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Notch
import Corvane.Ui.Deck

// The notch at the top centre of a window: a capsule naming what the window shows (with a sweeping
// rim while the shown chat works) and, beside it, the chats that need attention as circles. Hover
// or a click opens the recent-chats panel under it; a double click asks for the chat deck.
Item {
    id: root

    required property NotchBarViewModel controller
    // Which runs are live, for the circles' previews.
    property QtObject timelineHost: null
    readonly property real pillWidth: Math.min(Math.max(titleMetrics.advanceWidth + 64, 160), 360)

    signal openDeckRequested()

    implicitWidth: root.pillWidth + (root.controller.rowWidth > 0 ? root.controller.rowWidth + 10 : 0)
    implicitHeight: root.controller.pillHeight

    Component.onDestruction: root.controller.disappear()

    TextMetrics {
        id: titleMetrics
        text: root.controller.pillTitle
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }

    ScaleOnPressButton {
        id: pill
        objectName: "notchPill"
        width: root.pillWidth
        height: root.controller.pillHeight
        pressedScale: 0.97
        pressedOpacity: 0.85
        duration: 0.09
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: root.controller.accessibleLabel
        Accessible.description: root.controller.pillToolTip
        // Neither over the open panel nor over the open deck, whose cards lie right under it.
        PlainToolTip {
            visible: pill.hovered && !root.controller.showsOverlay && !root.controller.isDeckOpen
            delay: 900
            text: root.controller.pillToolTip
        }
        onHoveredChanged: root.controller.pointerHoverChanged(hovered)
        onPressedChanged: root.controller.pressChanged(pressed)
        onClicked: root.controller.click()
        onDoubleClicked: root.openDeckRequested()
        Keys.onEscapePressed: root.controller.escapePressed()

        background: Rectangle {
            radius: height / 2
            color: "#0d0d0f"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, pill.hovered ? 0.2 : 0.1)
        }
        contentItem: Item {
            PlainText {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 36)
                text: root.controller.pillTitle
                elide: Text.ElideRight
                color: Theme.primaryText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                Accessible.ignored: true
            }
            Image {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                visible: root.controller.showsChevron
                source: NotchViews.symbol(root.controller.chevronSymbol)
                sourceSize.width: 12
                sourceSize.height: 12
                rotation: root.controller.chevronPointsUp ? 180 : 0
                opacity: 0.7
                Behavior on rotation { NumberAnimation { duration: 200 } }
            }
        }

        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: root.controller.rightClick()
        }

        ChatDeckWorkingBorder {
            anchors.fill: parent
            visible: root.controller.runTint !== ""
            energyTint: root.controller.runTint
            radius: height / 2
            hugsShape: true
            lineWidth: root.controller.runIntensity
            sweepPeriod: 3.2
        }
    }

    Row {
        objectName: "notchCircles"
        x: root.pillWidth + 10
        spacing: root.controller.floatingChatSpacing
        Repeater {
            model: root.controller.floatingChats

            NotchFloatingChatCircle {
                objectName: "notchCircle:" + chatId
                diameter: root.controller.floatingChatDiameter
                timelineHost: root.timelineHost
                onClicked: root.controller.activateCircle(chatId)
                onHoverChanged: inside => root.controller.circleHoverChanged(chatId, inside)
                onPreviewHoverChanged: inside => root.controller.previewHoverChanged(chatId, inside)
                onDismissRequested: root.controller.dismissCircle(chatId)
            }
        }
    }

    // A fresh panel for each opening, made from its file with the opening's controller.
    Loader {
        id: overlay
        objectName: "notchOverlay"
        readonly property NotchPanelViewModel panel: root.controller.showsOverlay ? root.controller.overlayPanel : null
        x: (root.pillWidth - width) / 2
        y: root.controller.pillHeight + 8
        onPanelChanged: {
            if (overlay.panel)
                overlay.setSource("RecentChatsPanel.qml", { controller: overlay.panel })
            else
                overlay.source = ""
        }
    }
}
