import QtQuick
import Corvane.Ui.Effects
import Corvane.Ui.Gauntlet
import Corvane.Ui.GauntletAnimation

// The mark of a window whose conversation is in Gauntlet mode: a thin rim of spectrum light around
// the window's rounded edge and, every 7 to 13 seconds while it shows, a 0.62 s lightning strike
// along the top edge and down the right edge. Under reduced motion only the rim; where effects are
// plain the rim and the bolts go without their glow. Decoration only: it takes no input.
Item {
    id: root

    // The stronger rim. The desktop states no such wish today; the shell may set it.
    property bool increasedContrast: false
    readonly property bool plainEffects: RenderCapabilities.usesPlainEffects
    readonly property GauntletStrikeLoop strikes: strikes

    objectName: "gauntletWindowEnergyBorder"
    enabled: false
    Accessible.ignored: true

    GauntletStrikeLoop {
        id: strikes

        reduceMotion: MotionPreferences.reduceMotion
        running: root.visible && root.width > 0 && root.height > 0
        onFrameChanged: lightning.requestPaint()
    }
    FrameAnimation {
        running: strikes.striking
        onTriggered: strikes.tick()
    }

    Canvas {
        id: rim

        objectName: "gauntletBorderRim"
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            if (width < 4 || height < 4)
                return;
            const spectrum = GauntletPalette.gauntletSpectrum;
            const gradient = ctx.createConicalGradient(width / 2, height / 2, 0);
            for (let i = 0; i < spectrum.length; ++i)
                gradient.addColorStop(i / (spectrum.length - 1), spectrum[i]);
            const inset = 0.75;
            ctx.globalAlpha = root.increasedContrast ? 0.82 : 0.46;
            ctx.lineWidth = root.increasedContrast ? 1.6 : 1.0;
            ctx.strokeStyle = gradient;
            if (!root.plainEffects) {
                ctx.shadowColor = GauntletPalette.withOpacity(GauntletPalette.gauntletViolet, 0.26);
                ctx.shadowBlur = 10;
            }
            ctx.beginPath();
            ctx.roundedRect(inset, inset, width - 2 * inset, height - 2 * inset, 24, 24);
            ctx.stroke();
        }
    }

    Canvas {
        id: lightning

        objectName: "gauntletBorderLightning"
        anchors.fill: parent
        visible: strikes.striking
        opacity: strikes.intensity
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            if (!strikes.striking)
                return;
            ctx.lineCap = "round";
            ctx.lineJoin = "round";
            if (!root.plainEffects) {
                ctx.shadowColor = GauntletPalette.withOpacity(GauntletPalette.gauntletCyan, 0.95);
                ctx.shadowBlur = 12;
            }
            const top = strikes.topBolt(width);
            const shading = ctx.createLinearGradient(0, 0, width, height);
            shading.addColorStop(0, GauntletPalette.gauntletFrost);
            shading.addColorStop(0.5, GauntletPalette.gauntletCyan);
            shading.addColorStop(1, GauntletPalette.gauntletViolet);
            ctx.strokeStyle = shading;
            ctx.lineWidth = 2.15;
            ctx.beginPath();
            ctx.moveTo(top[0].x, top[0].y);
            for (let i = 1; i < top.length; ++i)
                ctx.lineTo(top[i].x, top[i].y);
            ctx.stroke();

            const right = strikes.rightBolt(width, height);
            ctx.strokeStyle = GauntletPalette.withOpacity(GauntletPalette.gauntletMagenta, 0.72);
            ctx.lineWidth = 1.25;
            ctx.beginPath();
            ctx.moveTo(right[0].x, right[0].y);
            for (let j = 1; j < right.length; ++j)
                ctx.lineTo(right[j].x, right[j].y);
            ctx.stroke();
        }
    }
}
