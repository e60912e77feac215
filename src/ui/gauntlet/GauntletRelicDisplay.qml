import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Gauntlet

// The relic emblem of Gauntlet mode: the open or closed gauntlet floating over its pedestal, with
// its glow, beam, glint and lens flares (GauntletRelicItem). It measures 76 × 88 points at
// `relicScale` 1; its glows and beam reach beyond that. Under reduced motion, and where effects are
// plain (software rendering), it is drawn once and stands still. Decorative: no input, hidden from
// assistive technology.
Item {
    id: root

    property bool isClosed: false
    property bool isEmphasized: false
    property real relicScale: 1
    // Seconds since 1 January 2001 UTC (GauntletClock.now()); NaN for no one-shot flare.
    property real hoverFlareStart: NaN
    property bool increasedContrast: false
    // The emphasis as drawn, 0 to 1; a caller animates it with a Behavior.
    property real emphasis: isEmphasized ? 1 : 0
    readonly property bool isStill: relic.reduceMotion

    implicitWidth: 76 * relicScale
    implicitHeight: 88 * relicScale
    Accessible.ignored: true

    GauntletRelicItem {
        id: relic

        objectName: "gauntletRelic"
        anchors.centerIn: parent
        // Room for the glows around the 76 × 88 scene and for the beam above it.
        width: 124 * root.relicScale
        height: 136 * root.relicScale
        closed: root.isClosed
        emphasis: root.emphasis
        relicScale: root.relicScale
        hoverFlareStart: root.hoverFlareStart
        reduceMotion: MotionPreferences.reduceMotion || RenderCapabilities.usesPlainEffects
        increasedContrast: root.increasedContrast
        primaryColor: Theme.primaryText
    }
}
