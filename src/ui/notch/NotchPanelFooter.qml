pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.Notch

// The panel's footer: round toggles to dock the panel as the sidebar, to compact its cards and, where
// the window has a settings screen, to open it.
Row {
    id: root

    required property NotchPanelViewModel controller

    spacing: 8
    layoutDirection: Qt.RightToLeft

    Repeater {
        // The settings toggle only where the window has a settings screen.
        model: (root.controller.offersSettings
                ? [{ key: "settings", toggle: NotchViews.settingsToggle(root.controller.isSettingsActive) }] : [])
            .concat([
                { key: "compact", toggle: NotchViews.compactToggle(root.controller.compactCards) },
                { key: "dock", toggle: NotchViews.dockToggle(root.controller.isDocked) }
            ])

        ScaleOnPressButton {
            id: toggleButton
            required property var modelData
            objectName: "notchFooter:" + modelData.key
            pressedScale: 0.95
            pressedOpacity: 0.75
            duration: 0.09
            hoverEnabled: true
            implicitWidth: 28
            implicitHeight: 28
            Accessible.role: Accessible.Button
            Accessible.name: modelData.toggle.help
            Accessible.description: modelData.toggle.help
            Accessible.checkable: true
            Accessible.checked: modelData.toggle.isSelected
            PlainToolTip {
                visible: toggleButton.hovered
                delay: 600
                text: toggleButton.modelData.toggle.help
            }
            background: Rectangle {
                radius: 14
                color: toggleButton.modelData.toggle.isSelected ? Qt.rgba(1, 1, 1, 0.16)
                    : toggleButton.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
            }
            contentItem: Image {
                source: NotchViews.symbol(toggleButton.modelData.toggle.symbol)
                sourceSize.width: 14
                sourceSize.height: 14
                fillMode: Image.Pad
                opacity: toggleButton.hovered || toggleButton.modelData.toggle.isSelected ? 1 : 0.6
            }
            onClicked: {
                if (modelData.key === "dock")
                    root.controller.requestToggleDocked()
                else if (modelData.key === "compact")
                    root.controller.toggleCompact()
                else
                    root.controller.requestToggleSettings()
            }
        }
    }
}
