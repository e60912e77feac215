import QtQuick
import Corvane.Ui.Effects

// The animated rim of a card whose chat is working, in the colours of its run's energy tint (blue
// and cyan, or purple and pink; blue without a run).
EnergyHaloStroke {
    id: root

    required property string energyTint

    baseColor: root.energyTint === "purple" ? Theme.systemPurple : Theme.systemBlue
    highlightColor: root.energyTint === "purple" ? Theme.systemPink : Theme.systemCyan
    lineWidth: 1.8
    radius: 20
}
