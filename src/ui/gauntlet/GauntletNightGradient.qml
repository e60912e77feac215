import QtQuick
import Corvane.Ui.Gauntlet

// Gauntlet's night gradient: deep navy, indigo, plum and dark teal at 0, 0.34, 0.66 and 1; laid diagonally (top-left to
// bottom-right) by its user, e.g. a LinearGradient from GauntletPalette.diagonalStart to diagonalEnd.
Gradient {
    orientation: Gradient.Vertical
    GradientStop { position: GauntletPalette.nightStops[0].position; color: GauntletPalette.nightStops[0].color }
    GradientStop { position: GauntletPalette.nightStops[1].position; color: GauntletPalette.nightStops[1].color }
    GradientStop { position: GauntletPalette.nightStops[2].position; color: GauntletPalette.nightStops[2].color }
    GradientStop { position: GauntletPalette.nightStops[3].position; color: GauntletPalette.nightStops[3].color }
}
