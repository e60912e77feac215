import QtQuick
import Corvane.Ui.RichContent

// The shimmer that sweeps again and again while `active`, over `target`.
ShimmerOverlay {
    loops: true
}
