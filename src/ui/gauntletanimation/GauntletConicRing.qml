import QtQuick
import Corvane.Ui.GauntletAnimation

// A ring of `diameter` whose band of `lineWidth` runs through `colors` evenly over a full turn
// from angle 0.
GauntletGradientShape {
    property real diameter: 0

    kind: GauntletGradientShape.Ring
    width: diameter
    height: diameter
    Accessible.ignored: true
}
