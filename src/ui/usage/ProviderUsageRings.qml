import QtQuick
import Corvane.Ui.Usage

// The usage rings of a summary: Claude's outside, Codex's inside it, each shown while it has a
// window or is loading. Each ring keeps its identity (and its animation) by provider. Decorative: the status
// line beside it says the same in words.
Item {
    id: root

    required property providerUsageSummary summary
    property bool isEmphasized: false
    property real size: 42

    readonly property int visibleCount: (summary.claude.isVisible ? 1 : 0) + (summary.codex.isVisible ? 1 : 0)
    readonly property real lineWidth: UsageViews.ringLineWidth(visibleCount)

    implicitWidth: size
    implicitHeight: size
    containmentMask: QtObject {
        function contains(point: point): bool {
            const dx = point.x - root.width / 2;
            const dy = point.y - root.height / 2;
            return dx * dx + dy * dy <= root.size * root.size / 4;
        }
    }
    Accessible.ignored: true
    scale: isEmphasized ? 1.05 : 1.0
    Behavior on scale {
        NumberAnimation { duration: 300; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
    }

    UsageActivityRing {
        objectName: "claudeRing"
        anchors.centerIn: parent
        shown: root.summary.claude.isVisible
        width: UsageViews.ringSide(root.size, 0, root.lineWidth)
        height: width
        provider: root.summary.claude.provider
        hasFraction: root.summary.claude.hasWindows
        fraction: root.summary.claude.lowestRemainingFraction
        ringPalette: UsageViews.palette(root.summary.claude.provider)
        lineWidth: root.lineWidth
        entranceDelay: UsageViews.entranceDelay(0)
    }
    UsageActivityRing {
        readonly property int index: root.summary.claude.isVisible ? 1 : 0
        objectName: "codexRing"
        anchors.centerIn: parent
        shown: root.summary.codex.isVisible
        width: UsageViews.ringSide(root.size, index, root.lineWidth)
        height: width
        provider: root.summary.codex.provider
        hasFraction: root.summary.codex.hasWindows
        fraction: root.summary.codex.lowestRemainingFraction
        ringPalette: UsageViews.palette(root.summary.codex.provider)
        lineWidth: root.lineWidth
        entranceDelay: UsageViews.entranceDelay(index)
    }
}
