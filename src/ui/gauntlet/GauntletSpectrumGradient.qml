import QtQuick
import Corvane.Ui.Gauntlet

// The spectrum's five colours evenly spaced (frost, cyan, violet, magenta, frost): for a conical
// gradient over a full turn, which then closes without a seam.
Gradient {
    GradientStop { position: 0; color: GauntletPalette.gauntletSpectrum[0] }
    GradientStop { position: 0.25; color: GauntletPalette.gauntletSpectrum[1] }
    GradientStop { position: 0.5; color: GauntletPalette.gauntletSpectrum[2] }
    GradientStop { position: 0.75; color: GauntletPalette.gauntletSpectrum[3] }
    GradientStop { position: 1; color: GauntletPalette.gauntletSpectrum[4] }
}
