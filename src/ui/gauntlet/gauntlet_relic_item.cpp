#include "ui/gauntlet/gauntlet_relic_item.h"

#include "ui/gauntlet/gauntlet_clock.h"
#include "ui/gauntlet/gauntlet_palette.h"

#include <QConicalGradient>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRadialGradient>

#include <chrono>

using namespace GauntletChromeGeometry;
using GauntletPaint::Layer;
using GauntletPalette::withOpacity;

namespace {

constexpr auto kFrameInterval = std::chrono::milliseconds(16);

double lerp(double from, double to, double amount)
{
    return from + (to - from) * amount;
}

QRectF centredRect(double centerY, double width, double height)
{
    return { -width / 2, centerY - height / 2, width, height };
}

QLinearGradient topToBottom(const QRectF &box, const QGradientStops &stops)
{
    QLinearGradient gradient(box.center().x(), box.top(), box.center().x(), box.bottom());
    gradient.setStops(stops);
    return gradient;
}

QLinearGradient bottomToTop(const QRectF &box, const QGradientStops &stops)
{
    QLinearGradient gradient(box.center().x(), box.bottom(), box.center().x(), box.top());
    gradient.setStops(stops);
    return gradient;
}

QLinearGradient leadingToTrailing(const QRectF &box, const QGradientStops &stops)
{
    QLinearGradient gradient(box.left(), box.center().y(), box.right(), box.center().y());
    gradient.setStops(stops);
    return gradient;
}

QRadialGradient radial(QPointF center, double radius, const QGradientStops &stops)
{
    QRadialGradient gradient(center, radius);
    gradient.setStops(stops);
    return gradient;
}

// A capsule: a rounded rectangle whose corner radius is half its shorter side.
void fillCapsule(QPainter &painter, const QRectF &box, const QBrush &brush)
{
    const double radius = std::min(box.width(), box.height()) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawRoundedRect(box, radius, radius);
}

// The flare's streak: clear, the colour at 0.35 of its opacity, the colour, 0.35 again, clear.
QGradientStops streakStops(const QColor &color)
{
    return { { 0, Qt::transparent }, { 0.3, withOpacity(color, 0.35) }, { 0.5, color },
        { 0.7, withOpacity(color, 0.35) }, { 1, Qt::transparent } };
}

const QColor kClear = Qt::transparent;

} // namespace

GauntletRelicItem::GauntletRelicItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setFillColor(Qt::transparent);
    connect(this, &QQuickItem::visibleChanged, this, &GauntletRelicItem::updateFrames);
}

void GauntletRelicItem::setClosed(bool closed)
{
    if (closed == m_closed)
        return;
    m_closed = closed;
    dropElements();
    Q_EMIT lookChanged();
}

void GauntletRelicItem::setEmphasis(double emphasis)
{
    emphasis = std::clamp(emphasis, 0.0, 1.0);
    if (emphasis == m_emphasis)
        return;
    m_emphasis = emphasis;
    update();
    Q_EMIT frameInputChanged();
}

void GauntletRelicItem::setRelicScale(double scale)
{
    if (scale == m_scale || scale <= 0)
        return;
    m_scale = scale;
    dropElements();
    Q_EMIT lookChanged();
}

void GauntletRelicItem::setHoverFlareStart(double seconds)
{
    if (seconds == m_hoverFlareStart || (std::isnan(seconds) && std::isnan(m_hoverFlareStart)))
        return;
    m_hoverFlareStart = seconds;
    update();
    Q_EMIT frameInputChanged();
}

void GauntletRelicItem::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    updateFrames();
    update();
    Q_EMIT frameInputChanged();
}

void GauntletRelicItem::setIncreasedContrast(bool increased)
{
    if (increased == m_increasedContrast)
        return;
    m_increasedContrast = increased;
    dropElements();
    Q_EMIT lookChanged();
}

void GauntletRelicItem::setPrimaryColor(const QColor &color)
{
    if (color == m_primaryColor)
        return;
    m_primaryColor = color;
    if (m_increasedContrast)
        dropElements();
    Q_EMIT lookChanged();
}

void GauntletRelicItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        updateFrames();
}

void GauntletRelicItem::updateFrames()
{
    const bool wanted = !m_reduceMotion && isVisible() && window();
    if (wanted == m_frames.isActive())
        return;
    if (wanted)
        m_frames = GauntletClock::instance().clock().repeating(kFrameInterval, this, [this] { update(); });
    else
        m_frames.cancel();
    Q_EMIT animatingChanged();
}

void GauntletRelicItem::dropElements()
{
    m_elements[0].reset();
    m_elements[1].reset();
    m_flare = {};
    update();
}

RelicMotion GauntletRelicItem::motionAt(double seconds) const
{
    const std::optional<double> hoverStart
        = std::isnan(m_hoverFlareStart) ? std::nullopt : std::optional(m_hoverFlareStart);
    return relicMotion(seconds, hoverStart, m_reduceMotion);
}

RelicLayers GauntletRelicItem::layersAt(double seconds) const
{
    const RelicMotion motion = motionAt(seconds);
    const RelicLayers rest = relicLayers(motion, false, m_reduceMotion, m_scale);
    const RelicLayers lifted = relicLayers(motion, true, m_reduceMotion, m_scale);
    const double e = m_emphasis;
    RelicLayers layers;
    layers.relicCenterY = lerp(rest.relicCenterY, lifted.relicCenterY, e);
    layers.elevation = lerp(rest.elevation, lifted.elevation, e);
    layers.relicScale = lerp(rest.relicScale, lifted.relicScale, e);
    layers.glowScale = rest.glowScale;
    layers.shadowScale = lerp(rest.shadowScale, lifted.shadowScale, e);
    layers.shadowOpacity = lerp(rest.shadowOpacity, lifted.shadowOpacity, e);
    layers.beamOpacity = lerp(rest.beamOpacity, lifted.beamOpacity, e);
    layers.glintScale = rest.glintScale;
    layers.glintOpacity = lerp(rest.glintOpacity, lifted.glintOpacity, e);
    layers.glintLength = lerp(rest.glintLength, lifted.glintLength, e);
    layers.glintCenterY = lerp(rest.glintCenterY, lifted.glintCenterY, e);
    return layers;
}

GauntletRelicItem::Elements GauntletRelicItem::drawElements(bool emphasized, qreal ratio) const
{
    const double s = m_scale;
    const QString asset = m_closed ? QStringLiteral("GauntletClosed") : QStringLiteral("GauntletOpen");
    const QColor black = Qt::black;
    const QColor white = Qt::white;
    Elements e;

    // The pedestal: base rim, drum, top face with its spectrum ring (and the outline under increased
    // contrast).
    const QRectF topFace = centredRect(32 * s, 45 * s, 11.5 * s);
    const Layer ring = GauntletPaint::drawLayer(topFace.adjusted(-2, -2, 2, 2), 0.4, ratio, [&](QPainter &p) {
        QPen pen(QBrush(GauntletPaint::spectrumAround(topFace.center())), emphasized ? 1.0 : 0.7, Qt::SolidLine,
            Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(topFace);
        // Fainter towards the top: 0.35 at the top edge, full at the bottom.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(
            topFace.adjusted(-2, -2, 2, 2), topToBottom(topFace, { { 0, withOpacity(white, 0.35) }, { 1, white } }));
    });
    e.pedestal = GauntletPaint::drawLayer(centredRect(32 * s, 46 * s, 22 * s), 0, ratio, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(black, 0.92));
        p.drawEllipse(centredRect(36.5 * s, 45 * s, 11.5 * s));
        const QRectF drum = centredRect(34.25 * s, 45 * s, 4.5 * s);
        p.fillRect(drum, topToBottom(drum, { { 0, withOpacity(GauntletPalette::voidColor(), 0.98) }, { 1, black } }));
        p.setBrush(topToBottom(
            topFace, { { 0, QColor::fromRgbF(0.13f, 0.13f, 0.13f) }, { 1, GauntletPalette::voidColor() } }));
        p.drawEllipse(topFace);
        ring.draw(p, emphasized ? 0.78 : 0.38);
        if (m_increasedContrast) {
            p.setPen(QPen(withOpacity(m_primaryColor, 0.55), 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(topFace);
        }
    });
    const Layer darkShadow = GauntletPaint::shadowOf(e.pedestal, withOpacity(black, 0.45), 7 * s, { 0, 4 * s });
    const Layer violetShadow = GauntletPaint::shadowOf(
        e.pedestal, withOpacity(GauntletPalette::violet(), emphasized ? 0.32 : 0.14), (emphasized ? 14 : 8) * s);
    e.pedestalShadows
        = GauntletPaint::drawLayer(violetShadow.rect().united(darkShadow.rect()), 0, ratio, [&](QPainter &p) {
              darkShadow.draw(p);
              violetShadow.draw(p);
          });

    // The relic itself, brightened and given more contrast, with its cyan and violet glows.
    const QRectF relicBox = centredRect(0, 36 * s, 54 * s);
    e.relic = GauntletPaint::drawLayer(
        relicBox, 0, ratio, [&](QPainter &p) { GauntletPaint::drawGauntlet(p, asset, relicBox); });
    GauntletPaint::adjustBrightnessContrast(e.relic.image, m_closed ? 0.07 : 0.025, 1.1);
    const Layer cyanGlow = GauntletPaint::shadowOf(
        e.relic, withOpacity(GauntletPalette::cyan(), emphasized ? 0.55 : 0.3), (emphasized ? 10 : 6) * s);
    const Layer violetGlow = GauntletPaint::shadowOf(
        e.relic, withOpacity(GauntletPalette::violet(), emphasized ? 0.42 : 0.22), (emphasized ? 18 : 11) * s);
    e.relicShadows = GauntletPaint::drawLayer(violetGlow.rect().united(cyanGlow.rect()), 0, ratio, [&](QPainter &p) {
        violetGlow.draw(p);
        cyanGlow.draw(p);
    });

    // The reflection: the relic blurred, fading upwards, mirrored and flattened under the line of
    // the top face, shown only on the top face.
    const QRectF reflectionBox = centredRect(5 * s, 36 * s, 54 * s);
    const Layer source = GauntletPaint::drawLayer(
        reflectionBox, 1.4 * s, ratio, [&](QPainter &p) { GauntletPaint::drawGauntlet(p, asset, reflectionBox); });
    e.reflection = GauntletPaint::drawLayer(topFace, 0, ratio, [&](QPainter &p) {
        p.save();
        p.setClipPath([&] {
            QPainterPath face;
            face.addEllipse(centredRect(32 * s, 43.2 * s, 11.04 * s));
            return face;
        }());
        const double hinge = reflectionBox.bottom();
        p.translate(0, hinge);
        p.scale(1, -0.42);
        p.translate(0, -hinge);
        Layer faded = source;
        {
            // A painter on a picture of device pixel ratio r works in points already.
            QPainter mask(&faded.image);
            mask.translate(-faded.origin);
            mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            mask.fillRect(faded.rect(), topToBottom(reflectionBox, { { 0, kClear }, { 1, white } }));
        }
        faded.draw(p, 0.45);
        p.restore();
    });

    // The under-glow, the contact shadow and the beam.
    const QRectF glowBox = centredRect(32 * s, 35.1 * s, 15.525 * s);
    e.glow = GauntletPaint::drawLayer(glowBox, 3 * s, ratio, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(radial(glowBox.center(), 15 * s,
            { { 0, withOpacity(GauntletPalette::cyan(), emphasized ? 0.72 : 0.44) },
                { 0.5, withOpacity(GauntletPalette::violet(), emphasized ? 0.34 : 0.2) }, { 1, kClear } }));
        p.drawEllipse(glowBox);
    });
    const QRectF shadowBox = centredRect(33 * s, 29.52 * s, 8.28 * s);
    e.contactShadow = GauntletPaint::drawLayer(shadowBox, 2.2 * s, ratio, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(radial(shadowBox.center(), 14 * s,
            { { 0, withOpacity(black, 0.62) }, { 0.5, withOpacity(black, 0.2) }, { 1, kClear } }));
        p.drawEllipse(shadowBox);
    });
    const QRectF beamBox = centredRect(-36 * s, 13 * s, 38 * s);
    const Layer beamHalo = GauntletPaint::drawLayer(beamBox, 5 * s, ratio, [&](QPainter &p) {
        p.fillRect(beamBox,
            bottomToTop(beamBox,
                { { 0, withOpacity(GauntletPalette::cyan(), 0.75) },
                    { 0.45, withOpacity(GauntletPalette::violet(), 0.45) }, { 1, kClear } }));
    });
    const QRectF coreBox = centredRect(-36 * s, 1.8 * s, 34.2 * s);
    const Layer beamCore = GauntletPaint::drawLayer(coreBox, 1.2 * s, ratio, [&](QPainter &p) {
        p.fillRect(
            coreBox, bottomToTop(coreBox, { { 0, withOpacity(GauntletPalette::frost(), 0.9) }, { 0.85, kClear } }));
    });
    e.beam = GauntletPaint::drawLayer(beamHalo.rect(), 0, ratio, [&](QPainter &p) {
        beamHalo.draw(p);
        beamCore.draw(p);
    });

    // The glint: a four-pointed star of two streaks over a bright core, about (0, 0).
    const double length = (emphasized ? 48 : 38) * s;
    const QRectF streak = centredRect(0, length, 1.5 * s);
    const QRectF upright = centredRect(0, 1.3 * s, 0.42 * length);
    const QRectF core = centredRect(0, 9 * s, 9 * s);
    const Layer horizontal = GauntletPaint::drawLayer(streak, 0.7 * s, ratio, [&](QPainter &p) {
        fillCapsule(p, streak,
            leadingToTrailing(streak,
                { { 0, kClear }, { 0.22, withOpacity(GauntletPalette::magenta(), 0.7) },
                    { 0.5, withOpacity(white, 0.5) }, { 0.78, withOpacity(GauntletPalette::cyan(), 0.7) },
                    { 1, kClear } }));
    });
    const Layer vertical = GauntletPaint::drawLayer(upright, 0.7 * s, ratio, [&](QPainter &p) {
        fillCapsule(
            p, upright, topToBottom(upright, { { 0, kClear }, { 0.5, withOpacity(white, 0.8) }, { 1, kClear } }));
    });
    const Layer coreLayer = GauntletPaint::drawLayer(core, 0.9 * s, ratio, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(radial(QPointF(0, 0), 4.5 * s,
            { { 0, white }, { 0.5, withOpacity(GauntletPalette::frost(), 0.6) }, { 1, kClear } }));
        p.drawEllipse(core);
    });
    e.glint = GauntletPaint::drawLayer(
        horizontal.rect().united(vertical.rect()).united(coreLayer.rect()), 0, ratio, [&](QPainter &p) {
            horizontal.draw(p);
            vertical.draw(p);
            coreLayer.draw(p);
        });
    return e;
}

const GauntletRelicItem::Elements &GauntletRelicItem::elements(bool emphasized, qreal ratio)
{
    if (ratio != m_elementsRatio) {
        m_elements[0].reset();
        m_elements[1].reset();
        m_flare = {};
        m_elementsRatio = ratio;
    }
    std::optional<Elements> &slot = m_elements[emphasized ? 1 : 0];
    if (!slot)
        slot = drawElements(emphasized, ratio);
    return *slot;
}

void GauntletRelicItem::paintLook(QPainter &p, const Elements &look, const RelicLayers &layers, double opacity) const
{
    const double s = m_scale;
    p.save();
    p.setOpacity(opacity);
    // 1 the pedestal with its shadows; 2 the reflection; 3 the under-glow (added light).
    look.pedestalShadows.draw(p);
    look.pedestal.draw(p);
    look.reflection.draw(p);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    look.glow.draw(p, 1, layers.glowScale, QPointF(0, 32 * s));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // 4 the contact shadow, smaller and fainter the higher the relic floats; 5 the beam.
    look.contactShadow.draw(p, layers.shadowOpacity, layers.shadowScale, QPointF(0, 33 * s));
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    look.beam.draw(p, layers.beamOpacity);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // 6 the relic, floating; 7 the glint at its top.
    p.save();
    p.translate(0, layers.relicCenterY);
    look.relicShadows.draw(p, 1, layers.relicScale);
    look.relic.draw(p, 1, layers.relicScale);
    p.restore();
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.save();
    p.translate(0, layers.glintCenterY);
    look.glint.draw(p, layers.glintOpacity, layers.glintScale);
    p.restore();
    p.restore();
}

void GauntletRelicItem::paintFlares(QPainter &p, const RelicMotion &motion, qreal ratio)
{
    const double s = m_scale;
    const QSizeF area(76 * s, 54 * s);
    const LensFlareFrame recurring = lensFlare(motion.flareProgress, m_emphasis >= 0.5, area);
    const LensFlareFrame oneShot = lensFlare(motion.hoverProgress, true, area);
    if (recurring.fade <= 0.001 && oneShot.fade <= 0.001)
        return;
    if (m_flare.isNull()) {
        // The flare group about (0, 0): halo streak, core streak, vertical glint, hot spot.
        const double w = area.width();
        const double h = area.height();
        const QRectF halo = centredRect(0, 2.1 * w, 9);
        const QRectF coreStreak = centredRect(0, 0.86 * 2.1 * w, 1.6);
        const QRectF glint = centredRect(0, 1.4, 0.62 * h);
        const QRectF spot = centredRect(0, 10, 10);
        const Layer haloLayer = GauntletPaint::drawLayer(halo, 7, ratio, [&](QPainter &q) {
            fillCapsule(q, halo, leadingToTrailing(halo, streakStops(withOpacity(GauntletPalette::cyan(), 0.55))));
        });
        const Layer coreLayer = GauntletPaint::drawLayer(coreStreak, 0.7, ratio, [&](QPainter &q) {
            fillCapsule(q, coreStreak, leadingToTrailing(coreStreak, streakStops(withOpacity(Qt::white, 0.95))));
        });
        const Layer glintLayer = GauntletPaint::drawLayer(glint, 1.4, ratio, [&](QPainter &q) {
            fillCapsule(
                q, glint, topToBottom(glint, { { 0, kClear }, { 0.5, withOpacity(Qt::white, 0.6) }, { 1, kClear } }));
        });
        const Layer spotLayer = GauntletPaint::drawLayer(spot, 1.2, ratio, [&](QPainter &q) {
            q.setPen(Qt::NoPen);
            q.setBrush(radial(
                { 0, 0 }, 5, { { 0, Qt::white }, { 0.5, withOpacity(GauntletPalette::frost(), 0.7) }, { 1, kClear } }));
            q.drawEllipse(spot);
        });
        m_flare = GauntletPaint::drawLayer(haloLayer.rect().united(glintLayer.rect()), 0, ratio, [&](QPainter &q) {
            haloLayer.draw(q);
            coreLayer.draw(q);
            glintLayer.draw(q);
            spotLayer.draw(q);
        });
    }
    // Both sweeps in the 76s × 54s frame about the relic's rest position, fading out towards its
    // edge.
    const QRectF frame = centredRect(3 * s, area.width(), area.height());
    const Layer flares = GauntletPaint::drawLayer(frame, 0, ratio, [&](QPainter &q) {
        q.setClipRect(frame);
        q.setCompositionMode(QPainter::CompositionMode_Plus);
        for (const LensFlareFrame &flare : { recurring, oneShot }) {
            q.save();
            q.translate(frame.topLeft() + flare.center);
            m_flare.draw(q, flare.fade);
            q.restore();
        }
        q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        q.fillRect(frame,
            radial(frame.center(), 0.52 * area.width(),
                { { 0, Qt::white }, { 0.14 / 0.52, Qt::white }, { (0.14 + 0.52) / 2 / 0.52, Qt::white },
                    { 1, kClear } }));
    });
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    flares.draw(p);
    p.restore();
}

void GauntletRelicItem::paint(QPainter *painter)
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const double seconds = GauntletClock::instance().now();
    const RelicMotion motion = motionAt(seconds);
    const RelicLayers layers = layersAt(seconds);
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->translate(width() / 2, height() / 2);
    if (m_emphasis < 1)
        paintLook(*painter, elements(false, ratio), layers, m_emphasis > 0 ? 1 - m_emphasis : 1);
    if (m_emphasis > 0)
        paintLook(*painter, elements(true, ratio), layers, m_emphasis < 1 ? m_emphasis : 1);
    paintFlares(*painter, motion, ratio);
    painter->restore();
}
