import QtQuick
import Corvane.Ui.ModelPicker

// How the model selector's popover shows the effort slider: the slider with these six values as
// they are.
DiscreteReasoningSlider {
    objectName: "reasoningPickerSurface"
}
