import QtQuick
import Corvane.Ui.Effects

// The small capsule label over a hovered bar or day.
Rectangle {
    id: root

    property string text
    property string detail

    implicitWidth: Math.max(title.implicitWidth, detailText.implicitWidth) + 20
    implicitHeight: title.implicitHeight + (detail.length > 0 ? detailText.implicitHeight + 2 : 0) + 12
    radius: detail.length > 0 ? 12 : height / 2
    color: Qt.rgba(0.12, 0.13, 0.17, 0.94)
    border.width: 1
    border.color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 0.22)

    Column {
        x: 10
        y: 6
        spacing: 2

        PlainText {
            id: title

            objectName: "tooltipTitle"
            text: root.text
            color: Theme.primaryText
            font.pixelSize: root.detail.length > 0 ? 12 : 11
        }
        PlainText {
            id: detailText

            objectName: "tooltipDetail"
            visible: root.detail.length > 0
            text: root.detail
            color: Theme.secondaryText
            font.pixelSize: 11
        }
    }
}
