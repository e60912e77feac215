import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// A cell of the model wheel: the model's name, after its provider's mark in Favorites.
Item {
    id: root

    required property var modelData
    required property int index
    // In Favorites each model carries its provider's mark.
    readonly property bool showsProvider: modelData.inShortlist === true

    implicitWidth: 220
    implicitHeight: 31

    Row {
        anchors.centerIn: parent
        spacing: 7

        Item {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showsProvider
            width: 16
            height: 16

            ModelProviderIcon {
                anchors.centerIn: parent
                provider: root.modelData.provider
                size: 15
            }
        }
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.modelData.label
            color: Theme.primaryText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            maximumLineCount: 1
        }
    }
}
