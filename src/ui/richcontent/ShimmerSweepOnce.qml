import QtQuick
import Corvane.Ui.RichContent

// The shimmer that sweeps once each time it becomes active (and when it appears active), over
// `target`.
ShimmerOverlay {
    loops: false
}
