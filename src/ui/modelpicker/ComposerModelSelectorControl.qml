pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// The composer's model selector: a capsule with the selected model's mark that opens a popover with
// the model wheel picker and the effort slider. Open, it widens to show the model's name and the
// effort; a halo rings it by effort, and it ripples when the model, the effort or the mode changes.
// A model of a provider that must sign in again asks for the sign-in instead (the popover closes);
// the Kimi K3 Modal gear opens the credentials sheet over the window.
Item {
    id: root

    required property ModelSelection selection
    property real iconSize: 15
    property bool persistentChrome: true
    property real controlHeight: 38
    property bool compactMode: true
    property bool isPresented: false
    property bool isModelListExpanded: false
    // The provider whose configuration sheet is shown; empty for none.
    property string providerSettingsDestination
    readonly property bool isCollapsed: compactMode && !isPresented
    readonly property bool showsChrome: persistentChrome || face.hovered || isPresented || selection.gauntletActive
    readonly property color tierColor: !selection.hasHalo ? Theme.secondaryText
        : selection.isMaximumTier ? Theme.systemPurple : Theme.systemBlue
    readonly property bool plainEffects: RenderCapabilities.usesPlainEffects

    function togglePopover() {
        if (root.isPresented) {
            root.isPresented = false;
            return;
        }
        root.isModelListExpanded = false;
        root.isPresented = true;
    }

    function closePopover() {
        root.isPresented = false;
    }

    function requestSignIn(provider: string) {
        root.isModelListExpanded = false;
        root.isPresented = false;
        root.selection.requestSignIn(provider);
    }

    function openProviderSettings(provider: string) {
        root.providerSettingsDestination = provider === "kimi-modal" ? provider : "";
    }

    objectName: "composerModelSelector"
    implicitWidth: isCollapsed ? controlHeight : 210
    implicitHeight: controlHeight
    onIsPresentedChanged: {
        if (isPresented) {
            popover.open();
            return;
        }
        isModelListExpanded = false;
        popover.close();
    }

    Behavior on implicitWidth {
        enabled: !MotionPreferences.reduceMotion
        SpringAnimation {
            spring: ModelPickerViews.spring(0.34, 1.0)
            damping: ModelPickerViews.damping(0.34, 1.0)
            epsilon: 0.25
        }
    }

    // The shadow under the capsule.
    RectangularGlow {
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: -4
        visible: root.persistentChrome && !root.plainEffects
        glowRadius: 10
        cornerRadius: height / 2 + glowRadius
        color: Qt.rgba(0, 0, 0, 0.1)
    }

    Item {
        id: body

        anchors.fill: parent
        layer.enabled: !root.plainEffects
        layer.effect: ModelSelectorRipple {
            sequence: root.selection.rippleSequence
        }

        GlassSurface {
            anchors.fill: parent
            radius: height / 2
            opacity: root.showsChrome ? 1 : 0

            Behavior on opacity {
                enabled: !MotionPreferences.reduceMotion
                NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.22)
            opacity: root.showsChrome ? 1 : 0
        }

        AbstractButton {
            id: face

            objectName: "composerModelSelectorFace"
            anchors.fill: parent
            hoverEnabled: true
            leftPadding: root.isCollapsed ? 0 : 10
            rightPadding: root.isCollapsed ? 0 : 10
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Choose model and reasoning effort")
            Accessible.description: root.selection.accessibilityValue
            ToolTip.visible: hovered && !root.isPresented
            ToolTip.delay: 600
            ToolTip.text: root.selection.gauntletActive ? qsTr("Gauntlet is active \u2014 choose model or release Gauntlet")
                : qsTr("Choose model and reasoning effort")
            onClicked: root.togglePopover()

            background: null
            contentItem: Item {
                clip: true

                Row {
                    anchors.centerIn: parent
                    spacing: 7

                    ModelProviderIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        provider: root.selection.selectedProvider
                        size: 1.25 * root.iconSize
                    }
                    Text {
                        id: modelName

                        anchors.verticalCenter: parent.verticalCenter
                        visible: !root.isCollapsed
                        width: Math.min(implicitWidth, 190 - 1.25 * root.iconSize - (effort.visible ? effort.implicitWidth + 14 : 7))
                        text: root.selection.selectedModelLabel
                        color: Theme.primaryText
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        id: effort

                        objectName: "composerModelSelectorEffort"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !root.isCollapsed && text !== ""
                        text: root.selection.effortLabel
                        color: root.selection.gauntletActive ? "#f4ecd8" : root.tierColor
                        font.pixelSize: 12
                        font.weight: root.selection.gauntletActive ? Font.DemiBold : Font.Medium
                        maximumLineCount: 1
                    }
                }
            }
        }
    }

    ReasoningEnergyHalo {
        anchors.fill: parent
        visible: root.selection.hasHalo
        baseColor: root.selection.gauntletActive ? Qt.rgba(0.48, 0.36, 1.0, 1)
            : root.selection.isMaximumTier ? Theme.systemPurple : Theme.systemBlue
        highlightColor: root.selection.gauntletActive ? Qt.rgba(0.44, 0.84, 1.0, 1)
            : root.selection.isMaximumTier ? Theme.systemPink : Theme.systemCyan
        isMaximumTier: root.selection.isMaximumTier
        lineWidth: root.selection.haloIntensity
    }

    Popup {
        id: popover

        objectName: "modelSelectorPopover"
        x: (root.width - width) / 2
        y: -height - 10
        padding: 0
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: GlassSurface {
            radius: 22
        }
        onClosed: root.isPresented = false

        contentItem: ModelSelectorPopoverContent {
            selection: root.selection
            isModelListExpanded: root.isModelListExpanded
            onModelListExpansionRequested: expanded => root.isModelListExpanded = expanded
            onSignIn: provider => root.requestSignIn(provider)
            onConfigure: provider => root.openProviderSettings(provider)
            onDone: root.closePopover()
        }
    }

    Loader {
        active: root.providerSettingsDestination === "kimi-modal"
        sourceComponent: KimiModalCredentialsSheet {
            selection: root.selection
            onClosed: root.providerSettingsDestination = ""
            Component.onCompleted: open()
        }
    }
}
