import QtQuick
import Corvane.Ui.Gauntlet

// Gauntlet's aurora gradient: the four palette colours, faint, evenly spaced; laid diagonally (top-left to bottom-right) by
// its user, e.g. a LinearGradient from GauntletPalette.diagonalStart to diagonalEnd.
Gradient {
    orientation: Gradient.Vertical
    GradientStop { position: GauntletPalette.auroraStops[0].position; color: GauntletPalette.auroraStops[0].color }
    GradientStop { position: GauntletPalette.auroraStops[1].position; color: GauntletPalette.auroraStops[1].color }
    GradientStop { position: GauntletPalette.auroraStops[2].position; color: GauntletPalette.auroraStops[2].color }
    GradientStop { position: GauntletPalette.auroraStops[3].position; color: GauntletPalette.auroraStops[3].color }
}
