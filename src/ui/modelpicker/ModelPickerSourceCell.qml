import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.ModelPicker

// A cell of the source strip: the provider's mark (a star for Favorites) over its title. An orange
// dot on the mark says the provider has no models or must sign in again.
Item {
    id: root

    required property var modelData
    required property int index

    implicitWidth: 92
    implicitHeight: 58

    Column {
        anchors.centerIn: parent
        spacing: 5

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 26
            height: 26

            Text {
                anchors.centerIn: parent
                visible: root.modelData.isShortlist === true
                text: "\u2606"
                color: Theme.primaryText
                font.pixelSize: 20
                font.weight: Font.Medium
            }
            ModelProviderIcon {
                id: icon

                anchors.centerIn: parent
                visible: root.modelData.isShortlist === false
                provider: root.modelData.provider
                size: 24
            }
            Rectangle {
                objectName: "modelPickerAttentionDot"
                visible: icon.visible && root.modelData.needsAttention === true
                x: icon.x + icon.width - width / 2 + 3
                y: icon.y - height / 2 - 1
                width: 6
                height: 6
                radius: 3
                color: Theme.systemOrange
            }
        }
        PlainText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.modelData.title
            color: Theme.primaryText
            font.pixelSize: 11
            font.weight: Font.DemiBold
            maximumLineCount: 1
        }
    }
}
