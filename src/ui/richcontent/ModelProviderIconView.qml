import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.RichContent

// A provider's mark as a square single-colour icon in `color` (the foreground), with its name for
// assistive technology (Claude's icon has none of its own).
TintedSvgIcon {
    id: root

    required property string provider
    property real size: 16

    implicitWidth: root.size
    implicitHeight: root.size
    color: Theme.primaryText
    source: ProviderMarkInfo.source(root.provider)
    drawnShare: ProviderMarkInfo.drawnShare(root.provider)
    Accessible.role: Accessible.Graphic
    Accessible.name: ProviderMarkInfo.accessibleName(root.provider)
    Accessible.ignored: ProviderMarkInfo.accessibleName(root.provider).length === 0
}
