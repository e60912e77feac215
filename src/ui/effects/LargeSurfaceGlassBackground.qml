import QtQuick
import Corvane.Ui.Effects

// The extra, more opaque sheet behind a large surface, present only while the glass amount
// setting asks for it.
GlassSurface {
    visible: GlassSettings.isMoreOpaque
    moreOpaque: true
}
