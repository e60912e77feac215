pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Gauntlet
import Corvane.Ui.ModelPicker

// The composer's model selector: a capsule with the selected model's mark that opens a popover with
// the model wheel picker and the effort slider. Open, it widens to show the model's name and the
// effort; a halo rings it by effort, and it ripples when the model, the effort or the mode changes.
// A model of a provider that must sign in again asks for the sign-in instead (the popover closes);
// the Kimi K3 Modal gear opens the credentials sheet over the window. The popover offers Gauntlet
// mode's launch control; while the mode is on the face shows its badge and the popover its showcase.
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
    // The next close of the popover runs without its exit animation.
    property bool closesAtOnce: false
    // Where what the window draws over its top ends (the title pill, the update cards): the popover
    // stays below it, moved down over its own control when it is too tall to fit above. None: the
    // window's top.
    property Item popupTopEdge: null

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

    // The launch control was activated: the popover goes at once and the host shows the activation
    // from the relic's place.
    function launchGauntlet(screenPoint: point) {
        root.closesAtOnce = true;
        root.isPresented = false;
        root.selection.launchGauntlet(screenPoint);
    }

    function releaseGauntlet() {
        root.selection.releaseGauntlet();
        root.isPresented = false;
    }

    function requestSignIn(provider: string) {
        root.isModelListExpanded = false;
        root.isPresented = false;
        root.selection.requestSignIn(provider);
    }

    function openProviderSettings(provider: string) {
        // Only the Kimi K3 Modal route has a configuration sheet.
        if (provider !== "kimi-modal")
            return;
        root.providerSettingsDestination = provider;
        credentialsSheet.open();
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
            floating: true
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
                        visible: !root.selection.gauntletActive
                        provider: root.selection.selectedProvider
                        size: 1.25 * root.iconSize
                    }
                    GauntletSelectedIndicator {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.selection.gauntletActive
                        size: 1.25 * root.iconSize
                        isEmphasized: face.hovered
                    }
                    PlainText {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !root.isCollapsed
                        width: Math.min(implicitWidth, 150 - 1.25 * root.iconSize)
                        text: root.selection.selectedModelLabel
                        color: Theme.primaryText
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    PlainText {
                        objectName: "composerModelSelectorEffort"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !root.isCollapsed && text !== "" && !root.selection.gauntletActive
                        text: root.selection.effortLabel
                        color: root.tierColor
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        maximumLineCount: 1
                    }
                    GauntletGradientText {
                        objectName: "composerModelSelectorGauntlet"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !root.isCollapsed && root.selection.gauntletActive
                        text: root.selection.effortLabel
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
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
        width: 360
        padding: 0
        transformOrigin: Popup.Top
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onAboutToShow: popover.topMargin = root.popupTopEdge ? Math.max(0, root.popupTopEdge.mapToItem(null, 0, 0).y) : -1
        background: GlassSurface {
            radius: 22
            floating: true
        }
        onClosed: {
            root.closesAtOnce = false;
            root.isPresented = false;
        }
        enter: MotionPreferences.reduceMotion ? null : popoverEnter
        exit: MotionPreferences.reduceMotion || root.closesAtOnce ? null : popoverExit

        contentItem: ModelSelectorPopoverContent {
            selection: root.selection
            isModelListExpanded: root.isModelListExpanded
            onModelListExpansionRequested: expanded => root.isModelListExpanded = expanded
            onSignIn: provider => root.requestSignIn(provider)
            onConfigure: provider => root.openProviderSettings(provider)
            onDone: root.closePopover()
            onGauntletLaunched: screenPoint => root.launchGauntlet(screenPoint)
            onGauntletReleased: root.releaseGauntlet()
        }
    }

    // The popover grows from 0.94 at its top as it fades in, and the reverse as it goes.
    Transition {
        id: popoverEnter

        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutQuad }
        NumberAnimation { property: "scale"; from: 0.94; to: 1; duration: 220; easing.type: Easing.OutQuad }
    }
    Transition {
        id: popoverExit

        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 140; easing.type: Easing.InQuad }
        NumberAnimation { property: "scale"; from: 1; to: 0.94; duration: 140; easing.type: Easing.InQuad }
    }

    KimiModalCredentialsSheet {
        id: credentialsSheet

        selection: root.selection
        onClosed: root.providerSettingsDestination = ""
    }
}
