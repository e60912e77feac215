#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A disc filled with a radial gradient, or a ring stroked with an angular (conic) gradient over a
// full turn from angle 0, in the item's square: the two round shapes of the Gauntlet scene. Colours
// are evenly spaced; a ring's band of `lineWidth` lies inside the item's edge. Painted with QPainter,
// so it draws the same with and without a GPU; a change of size, colours or line width repaints it,
// scale, rotation and opacity are the item's own.
class GauntletGradientShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY shapeChanged)
    // Colours (or colour names), evenly spaced from the centre out (a disc) or around the turn (a ring).
    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY shapeChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY shapeChanged)
    // A disc's gradient ends here, from the centre; negative: at the edge.
    Q_PROPERTY(double gradientRadius READ gradientRadius WRITE setGradientRadius NOTIFY shapeChanged)

public:
    enum class Kind { Disc, Ring };
    Q_ENUM(Kind)

    explicit GauntletGradientShape(QQuickItem *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QVariantList colors() const { return m_colorValues; }
    void setColors(const QVariantList &colors);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    double gradientRadius() const { return m_gradientRadius; }
    void setGradientRadius(double radius);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void shapeChanged();

private:
    void changed();

    Kind m_kind = Kind::Disc;
    QVariantList m_colorValues;
    QList<QColor> m_colors;
    double m_lineWidth = 1;
    double m_gradientRadius = -1;
};
