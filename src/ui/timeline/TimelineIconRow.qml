import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// A step of the run ("Ran tests", "Read config.json"): the icon of the application it names when
// one is found, else its symbol, then the text, wrapping. A detected error is red.
Row {
    id: root

    required property string text
    required property string symbol
    required property bool isWarning
    required property string applicationName

    readonly property color tone: root.isWarning ? TimelineStyle.red : Theme.secondaryText
    readonly property bool showsSymbol: !icon.available && root.symbol.length > 0

    spacing: icon.available || root.showsSymbol ? 8 : 0

    ApplicationIcon {
        id: icon

        y: 1
        width: available ? 16 : 0
        height: 16
        applicationName: root.applicationName
    }
    SymbolIcon {
        y: 3
        visible: root.showsSymbol
        width: visible ? 14 : 0
        height: 14
        name: root.symbol
        color: root.tone
    }
    TimelineLabel {
        id: label

        width: root.width - x
        text: root.text
        color: root.tone
    }
}
