import QtQuick
import Corvane.Ui.ModelPicker

// The model selector's popover: the model wheel picker above the effort slider, 360 points wide.
Column {
    id: root

    required property ModelSelection selection
    required property bool isModelListExpanded

    signal modelListExpansionRequested(bool expanded)
    signal signIn(string provider)
    signal configure(string provider)
    signal done

    objectName: "modelSelectorPopoverContent"
    topPadding: 20
    bottomPadding: 20
    spacing: 12

    ModelWheelPicker {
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
