import QtQuick
import Corvane.Ui.Effects

// The glow around the model selector that says how hard the selected model will think: blue and
// cyan below the top effort, purple and pink at it, violet and sky in Gauntlet mode; wider with
// more effort (`lineWidth` from 1.0 to 3.2). Drawn a little larger than the capsule it rings.
EnergyHaloStroke {
    objectName: "reasoningEnergyHalo"
    sweepPeriod: 3.2
    outsetScale: Qt.size(1.02, 1.06)
}
