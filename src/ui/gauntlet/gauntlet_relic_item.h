#pragma once

#include "platform/clock.h"
#include "ui/gauntlet/gauntlet_chrome_geometry.h"
#include "ui/gauntlet/gauntlet_paint.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <cmath>
#include <limits>

// The relic emblem of Gauntlet mode, painted: the open or closed gauntlet floating over a dark
// elliptical pedestal with its reflection, under-glow, contact shadow, beam of light, glint and two
// lens-flare sweeps (the recurring one on the absolute clock and a one-shot one from
// `hoverFlareStart`). The 76s × 88s scene is centred in the item, which leaves room around it for
// the glows. While `animating` (motion allowed, on screen) it repaints up to 60 times a second on
// GauntletClock; otherwise it is painted once, still. Elements are drawn once per look and size
// and reused; a frame only places them. GUI thread only.
class GauntletRelicItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool closed READ isClosed WRITE setClosed NOTIFY lookChanged)
    // 0 at rest, 1 emphasised (lifted, brighter, longer glint); between while the emphasis animates.
    Q_PROPERTY(double emphasis READ emphasis WRITE setEmphasis NOTIFY frameInputChanged)
    Q_PROPERTY(double relicScale READ relicScale WRITE setRelicScale NOTIFY lookChanged)
    // Seconds since 1 January 2001 UTC; NaN for no one-shot sweep.
    Q_PROPERTY(double hoverFlareStart READ hoverFlareStart WRITE setHoverFlareStart NOTIFY frameInputChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY frameInputChanged)
    Q_PROPERTY(bool increasedContrast READ increasedContrast WRITE setIncreasedContrast NOTIFY lookChanged)
    // The outline of the pedestal's top face under increased contrast.
    Q_PROPERTY(QColor primaryColor READ primaryColor WRITE setPrimaryColor NOTIFY lookChanged)
    Q_PROPERTY(bool animating READ isAnimating NOTIFY animatingChanged)

public:
    explicit GauntletRelicItem(QQuickItem *parent = nullptr);

    bool isClosed() const { return m_closed; }
    void setClosed(bool closed);
    double emphasis() const { return m_emphasis; }
    void setEmphasis(double emphasis);
    double relicScale() const { return m_scale; }
    void setRelicScale(double scale);
    double hoverFlareStart() const { return m_hoverFlareStart; }
    void setHoverFlareStart(double seconds);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool increasedContrast() const { return m_increasedContrast; }
    void setIncreasedContrast(bool increased);
    QColor primaryColor() const { return m_primaryColor; }
    void setPrimaryColor(const QColor &color);
    bool isAnimating() const { return m_frames.isActive(); }

    // The motion and the layers' placement of the frame at `seconds`.
    GauntletChromeGeometry::RelicMotion motionAt(double seconds) const;
    GauntletChromeGeometry::RelicLayers layersAt(double seconds) const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void lookChanged();
    void frameInputChanged();
    void animatingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    // The elements of one look (emphasised or not), drawn about the scene's centre.
    struct Elements {
        GauntletPaint::Layer pedestal, pedestalShadows, reflection, glow, contactShadow, beam, relic, relicShadows,
            glint;
    };
    Elements drawElements(bool emphasized, qreal ratio) const;
    const Elements &elements(bool emphasized, qreal ratio);
    void paintLook(QPainter &painter, const Elements &look, const GauntletChromeGeometry::RelicLayers &layers,
        double opacity) const;
    void paintFlares(QPainter &painter, const GauntletChromeGeometry::RelicMotion &motion, qreal ratio);
    void dropElements();
    void updateFrames();

    bool m_closed = false;
    double m_emphasis = 0;
    double m_scale = 1;
    double m_hoverFlareStart = std::numeric_limits<double>::quiet_NaN();
    bool m_reduceMotion = false;
    bool m_increasedContrast = false;
    QColor m_primaryColor = Qt::white;
    TimerHandle m_frames;
    // Index 0: at rest, 1: emphasised; drawn for m_elementsRatio.
    std::optional<Elements> m_elements[2];
    qreal m_elementsRatio = 0;
    GauntletPaint::Layer m_flare;
};
