import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Corvane.Ui.Effects
import Corvane.Ui.Composer

// A row of the composer's popovers: the round icon, the title over an optional subtitle, an
// optional trailing mark, and a faint highlight under the pointer; a row may draw an icon of its own
// instead of the round one. A row given a usage card opens
// it beside itself after the pointer rested on it for 0.25 s; leaving, clicking or hiding the row
// closes it at once.
T.AbstractButton {
    id: root

    property string mark
    property url markSource
    property url imageSource
    property string title
    property string subtitle
    property string trailingMark
    property bool isDisabled: false
    property bool isSelected: false
    property color tint: "transparent"
    property Component usageCard: null
    // Drawn in place of the round icon when set.
    property Component iconComponent: null
    readonly property bool hasTint: tint.a > 0
    readonly property bool showsUsageCard: usagePopup.opened
    signal pointerEntered

    enabled: !isDisabled
    hoverEnabled: true
    implicitWidth: Math.max(200, implicitContentWidth + 16)
    implicitHeight: implicitContentHeight + 8
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: subtitle

    function dismissUsageCard() {
        usageDwell.stop();
        usagePopup.close();
    }

    onHoveredChanged: {
        if (hovered) {
            pointerEntered();
            if (usageCard && !usagePopup.opened)
                usageDwell.restart();
        } else {
            dismissUsageCard();
        }
    }
    onPressed: dismissUsageCard()
    onVisibleChanged: if (!visible) dismissUsageCard()

    Timer {
        id: usageDwell
        interval: 250
        onTriggered: if (root.hovered) usagePopup.open()
    }
    Popup {
        id: usagePopup
        x: root.width + 6
        y: (root.height - height) / 2
        padding: 10
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        contentItem: Loader {
            sourceComponent: root.usageCard
        }
        background: GlassSurface {
            radius: 12
            floating: true
        }
    }

    background: Rectangle {
        radius: 11
        color: root.hovered && !root.isDisabled ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        Behavior on color {
            ColorAnimation { duration: 120; easing.type: Easing.OutQuad }
        }
    }
    contentItem: RowLayout {
        spacing: 11
        Loader {
            Layout.leftMargin: 8
            active: root.iconComponent !== null
            visible: active
            sourceComponent: root.iconComponent
        }
        ComposerMenuIcon {
            Layout.leftMargin: 8
            visible: root.iconComponent === null
            mark: root.mark
            markSource: root.markSource
            imageSource: root.imageSource
            isDisabled: root.isDisabled
            isSelected: root.isSelected
            isHovering: root.hovered
            tint: root.tint
        }
        Column {
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            spacing: 1
            PlainText {
                width: parent.width
                text: root.title
                font.pixelSize: 14
                font.weight: Font.Medium
                elide: Text.ElideMiddle
                color: root.hasTint ? root.tint : (root.isSelected ? Theme.accent
                    : (root.isDisabled ? Theme.secondaryText : Theme.primaryText))
            }
            PlainText {
                width: parent.width
                visible: root.subtitle.length > 0
                text: root.subtitle
                font.pixelSize: 11
                wrapMode: Text.Wrap
                maximumLineCount: 2
                color: root.hasTint ? root.tint : Theme.secondaryText
            }
        }
        PlainText {
            Layout.leftMargin: 8 - 11
            Layout.rightMargin: 8
            visible: root.trailingMark.length > 0
            text: root.trailingMark
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: root.isSelected ? (root.hasTint ? root.tint : Theme.accent) : Theme.secondaryText
        }
    }
}
