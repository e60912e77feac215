#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A single-colour picture drawn from an SVG: a symbol of the views, or a provider's mark. The SVG
// is drawn centred into a square of `drawnShare` times the item's side (parts beyond the item are
// cut away) and, as a template, takes `color` wherever it has paint. With no `source`, or one that
// does not load, nothing is drawn. Software-drawn, so it looks the same where effects are plain.
class TintedSvgIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(double drawnShare READ drawnShare WRITE setDrawnShare NOTIFY changed)
    Q_PROPERTY(bool isTemplate READ isTemplate WRITE setTemplate NOTIFY changed)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY changed)

public:
    explicit TintedSvgIcon(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double drawnShare() const { return m_drawnShare; }
    void setDrawnShare(double share);
    bool isTemplate() const { return m_isTemplate; }
    void setTemplate(bool isTemplate);
    bool isLoaded() const;

    // The picture for a side in pixels: empty (transparent) when the source does not load or the
    // side is not positive.
    static QImage render(const QUrl &source, int side, double drawnShare, const std::optional<QColor> &tint);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    QUrl m_source;
    QColor m_color = Qt::white;
    double m_drawnShare = 1;
    bool m_isTemplate = true;
};
