import QtQuick
import Corvane.Ui.Effects

// The upper-case title of a dashboard section.
PlainText {
    property string title

    leftPadding: 4
    rightPadding: 4
    text: title.toUpperCase()
    color: Theme.tertiaryText
    font.pixelSize: 11
    font.weight: Font.DemiBold
    font.letterSpacing: 0.9
    Accessible.role: Accessible.Heading
    Accessible.name: title
}
