import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Timeline

// A line of a run view's text, plain and wrapped: the body font in the secondary colour unless set.
PlainText {
    color: Theme.secondaryText
    font.pixelSize: TimelineStyle.bodySize
    wrapMode: Text.Wrap
}
