import QtQuick
import Corvane.Ui.Gauntlet

// Gauntlet's ivory gradient: near-white blue, pale sky, lavender and pale pink, evenly spaced; laid left to right
// (orientation horizontal for a Rectangle).
Gradient {
    orientation: Gradient.Horizontal
    GradientStop { position: GauntletPalette.ivoryStops[0].position; color: GauntletPalette.ivoryStops[0].color }
    GradientStop { position: GauntletPalette.ivoryStops[1].position; color: GauntletPalette.ivoryStops[1].color }
    GradientStop { position: GauntletPalette.ivoryStops[2].position; color: GauntletPalette.ivoryStops[2].color }
    GradientStop { position: GauntletPalette.ivoryStops[3].position; color: GauntletPalette.ivoryStops[3].color }
}
