import QtQuick
import Corvane.Ui.GauntletAnimation

// A disc of `diameter` filled with a radial gradient from its centre out to `gradientRadius` (its
// edge unless set) through `colors`, evenly spaced.
GauntletGradientShape {
    property real diameter: 0

    kind: GauntletGradientShape.Disc
    width: diameter
    height: diameter
    Accessible.ignored: true
}
