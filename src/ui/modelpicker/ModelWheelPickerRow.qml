import QtQuick
import Corvane.ViewModel
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// The collapsed model picker: the selected model with its provider's mark and an up-down chevron,
// centred on a 60-point row that opens the picker.
ScaleOnPressButton {
    id: root

    required property ModelSelection selection

    objectName: "modelWheelPickerRow"
    pressedScale: 0.97
    pressedOpacity: 0.9
    duration: 0.1
    implicitHeight: 60
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Change model")
    Accessible.description: selection.selectedModelLabel

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    contentItem: Item {
        implicitHeight: 60

        Row {
            anchors.centerIn: parent
            spacing: 9

            ModelProviderIcon {
                anchors.verticalCenter: parent.verticalCenter
                provider: root.selection.selectedProvider
                size: 20
            }
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.selection.selectedModelLabel
                color: Theme.primaryText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                ModelPickerChevron {
                    direction: "up"
                    size: 7
                    color: Theme.secondaryText
                }
                ModelPickerChevron {
                    direction: "down"
                    size: 7
                    color: Theme.secondaryText
                }
            }
        }
    }
}
