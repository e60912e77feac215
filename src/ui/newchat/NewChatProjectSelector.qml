import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui.Effects
import Corvane.Ui.NewChat

// The capsule on the new-chat stage that names the project folder the new chat runs in: a folder
// icon, the title and a chevron on glass with an energy halo. A click opens the project picker
// below it, or, with no folders yet, the folder chooser. A choice, an added folder, the first
// appearance and a change of tint play a short ripple through the capsule.
Item {
    id: root

    required property NewChatProjectSelectorModel model
    property real maxWidth: 340
    property bool reduceTransparency: false
    // Asks for a folder to add; the folder dialog when none is given.
    property ProjectFolderChooser folderChooser: null
    // Where what the window draws over its top ends (the title pill, the update cards): the picker
    // opens no higher. None: the window's top.
    property Item popupTopEdge: null
    readonly property bool reduceMotion: MotionPreferences.reduceMotion
    readonly property bool engaged: root.model.isEngaged
    readonly property alias popup: popover
    // Seconds since the last ripple began; 0.52 when none runs.
    property real rippleTime: 0.52

    implicitWidth: Math.max(148, Math.min(root.maxWidth, label.implicitWidth + 15 + 13))
    implicitHeight: Math.max(42, label.implicitHeight)
    activeFocusOnTab: true
    scale: root.model.isHovering && !root.reduceMotion ? 1.03 : 1
    onActiveFocusChanged: root.model.isFocused = root.activeFocus
    Keys.onSpacePressed: root.activate()
    Keys.onReturnPressed: root.activate()
    Component.onCompleted: root.model.appeared()

    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Project")
    Accessible.description: root.model.projectTitle + ". " + root.model.accessibilityHint
    Accessible.onPressAction: root.activate()

    PlainToolTip {
        visible: root.model.isHovering && !popover.visible
        delay: 700
        text: root.model.toolTip
    }

    function chooser(): ProjectFolderChooser {
        return root.folderChooser ? root.folderChooser : dialogChooser;
    }

    function activate() {
        root.model.activate(root.Window.window, root.chooser());
    }

    FolderDialogProjectChooser {
        id: dialogChooser
    }

    Binding {
        target: root.model
        property: "windowActive"
        value: root.Window.active
        when: root.Window.window !== null
    }

    Behavior on scale {
        enabled: !root.reduceMotion
        NumberAnimation { duration: 280; easing.type: Easing.OutBack; easing.overshoot: 1.2 }
    }

    NumberAnimation {
        id: ripple

        target: root
        property: "rippleTime"
        from: 0
        to: 0.52
        duration: 520
    }
    Connections {
        target: root.model
        function onRippleSequenceChanged() {
            ripple.restart();
        }
        function onShowsPickerChanged() {
            if (root.model.showsPicker) {
                root.placePicker();
                popover.open();
            } else {
                popover.close();
            }
        }
    }
    Connections {
        target: root.Window.window
        enabled: popover.visible
        function onHeightChanged() {
            root.placePicker();
        }
    }

    // Opens the picker below the capsule, or above it, with as much of its list as the window leaves.
    function placePicker() {
        const picker = popover.contentItem as NewChatProjectPicker;
        const window = root.Window.window;
        if (!picker || !window)
            return;
        const top = root.mapToItem(null, 0, 0).y;
        const bottom = top + root.height;
        const edge = root.popupTopEdge ? root.popupTopEdge.mapToItem(null, 0, 0).y : 0;
        picker.maxListHeight = root.model.pickerListHeight(top, bottom, window.height, picker.chromeHeight,
                                                           picker.preferredListHeight, edge);
        popover.opensUpward = root.model.pickerOpensUpward(top, bottom, window.height, picker.chromeHeight,
                                                           picker.preferredListHeight, edge);
    }

    Item {
        id: capsule

        anchors.fill: parent
        layer.enabled: ripple.running && !RenderCapabilities.usesPlainEffects
        // qmllint disable unqualified
        layer.effect: NewChatSelectorRipple {
            capsuleSize: Qt.size(capsule.width, capsule.height)
            elapsed: root.rippleTime
            amplitude: root.reduceMotion ? 0 : 6.5
        }
        // qmllint enable unqualified

        GlassSurface {
            anchors.fill: parent
            radius: height / 2
        }

        NewChatSelectorHalo {
            anchors.fill: parent
            reduceTransparency: root.reduceTransparency
            palette: root.model.haloPalette
            isMaximumTier: root.model.haloIsMaximumTier
            lineWidth: root.model.haloLineWidth
            engaged: root.engaged
        }

        Row {
            id: label

            anchors.verticalCenter: parent.verticalCenter
            // Centred in the capsule, inset 15 on the leading and 13 on the trailing side.
            x: Math.max(15, 15 + (parent.width - 15 - 13 - width) / 2)
            spacing: 9

            NewChatSymbol {
                anchors.verticalCenter: parent.verticalCenter
                width: 15
                height: 15
                name: root.model.iconName
                color: root.reduceTransparency ? Theme.primaryText : Qt.rgba(1, 1, 1, root.engaged ? 0.96 : 0.86)
            }
            PlainText {
                objectName: "projectSelectorTitle"
                anchors.verticalCenter: parent.verticalCenter
                // The icon, the chevron and the insets take the rest of the widest capsule.
                width: Math.min(implicitWidth, root.maxWidth - 15 - 13 - 15 - 10 - 2 * label.spacing)
                text: root.model.projectTitle
                color: root.reduceTransparency ? Theme.primaryText : Qt.rgba(1, 1, 1, root.engaged ? 1 : 0.94)
                font.pixelSize: 14
                font.weight: Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            NewChatSymbol {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                name: "chevron.up.chevron.down"
                weight: 3.2
                color: root.reduceTransparency ? Theme.secondaryText : Qt.rgba(1, 1, 1, root.engaged ? 0.88 : 0.62)
            }
        }
    }

    MouseArea {
        objectName: "projectSelectorButton"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onContainsMouseChanged: root.model.setPointerInside(containsMouse)
        onClicked: {
            root.forceActiveFocus();
            root.activate();
        }
    }

    Popup {
        id: popover

        property bool opensUpward: false

        objectName: "projectPickerPopup"
        x: (root.width - width) / 2
        y: popover.opensUpward ? -(popover.contentItem as NewChatProjectPicker).shownHeight - 8 : root.height + 8
        padding: 0
        focus: true
        // A press on the selector itself toggles it; a press anywhere else dismisses it.
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: root.model.showsPicker = false
        onOpened: (popover.contentItem as NewChatProjectPicker).focusSearch()

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: root.reduceMotion ? 0 : 160; easing.type: Easing.OutQuad }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: root.reduceMotion ? 0 : 160; easing.type: Easing.OutQuad }
        }

        background: Rectangle {
            radius: 16
            color: Theme.windowBackground
            border.width: 1
            border.color: Theme.glassStroke
        }

        contentItem: NewChatProjectPicker {
            model: root.model.picker
            onAddProject: root.model.addProject(root.Window.window, root.chooser())
        }
    }
}
