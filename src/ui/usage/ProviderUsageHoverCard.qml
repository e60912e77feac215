import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Usage

// The card shown while the pointer rests on the usage rings' row: each visible provider with its
// windows, or a line saying there are none.
Column {
    id: root

    required property providerUsageSummary summary
    // The window's now (AppViewModel.now()), that the reset times count from.
    required property date now

    width: 248
    padding: 14
    spacing: 14

    UsageRingSection {
        width: root.width - 2 * root.padding
        visible: root.summary.claude.isVisible
        ring: root.summary.claude
        now: root.now
    }
    UsageRingSection {
        width: root.width - 2 * root.padding
        visible: root.summary.codex.isVisible
        ring: root.summary.codex
        now: root.now
    }
    Text {
        visible: !root.summary.claude.isVisible && !root.summary.codex.isVisible
        text: qsTr("Usage limits unavailable")
        font.pixelSize: 12
        color: Theme.secondaryText
    }
    Text {
        text: qsTr("Click for the full dashboard")
        font.pixelSize: 10
        color: Theme.tertiaryText
    }
}
