import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.Gauntlet
import Corvane.Ui.ModelPicker

// The model selector's popover, 360 points wide: the model wheel picker above the effort slider,
// under the Gauntlet launch control when the user's setting offers it; while Gauntlet mode is on
// for the composing context, the Gauntlet showcase with its release button in their stead.
Column {
    id: root

    required property ModelSelection selection
    required property bool isModelListExpanded

    signal modelListExpansionRequested(bool expanded)
    signal signIn(string provider)
    signal configure(string provider)
    signal done
    // The launch control's relic centre on screen, and the showcase's release.
    signal gauntletLaunched(point screenPoint)
    signal gauntletReleased

    readonly property bool showsShowcase: selection.gauntletActive

    objectName: "modelSelectorPopoverContent"
    topPadding: showsShowcase ? 34 : 20
    bottomPadding: 20
    spacing: 12

    GauntletShowcase {
        x: 20
        width: root.width - 40
        visible: root.showsShowcase
        onReleased: root.gauntletReleased()
    }
    // The launch control and the divider under it (16 points above and, with the column's spacing,
    // below it).
    Column {
        width: root.width
        visible: !root.showsShowcase && root.selection.showsGauntletLoop

        GauntletLaunchControl {
            x: 22
            width: parent.width - 44
            onLaunched: screenPoint => root.gauntletLaunched(screenPoint)
        }
        Item {
            width: parent.width
            height: 21

            Rectangle {
                x: 22
                y: 16
                width: parent.width - 44
                height: 1
                color: Theme.separator
            }
        }
    }
    ModelWheelPicker {
        visible: !root.showsShowcase
        x: 22
        width: root.width - 44
        selection: root.selection
        isExpanded: root.isModelListExpanded
        purpleTint: root.selection.isMaximumTier
        onExpansionRequested: expanded => root.modelListExpansionRequested(expanded)
        onCommit: modelId => root.selection.commitModel(modelId)
        onSignIn: provider => root.signIn(provider)
        onConfigure: provider => root.configure(provider)
        onDone: root.done()
    }
    ReasoningPickerSurface {
        visible: !root.showsShowcase
        x: 22
        width: root.width - 44
        labels: root.selection.effortSurfaceLabels
        selectedIndex: root.selection.effortSurfaceIndex
        isEnabled: root.selection.effortSurfaceEnabled
        disabledAccessibilityHint: qsTr("Unavailable for this model")
        purpleTint: root.selection.isMaximumTier
        onSelect: index => root.selection.selectEffort(index)
    }
}
