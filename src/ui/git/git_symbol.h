#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QSvgRenderer>
#include <QtQml/qqmlregistration.h>

// One of the git views' line symbols ("arrow.clockwise", "plus", ...), drawn in a colour at the
// item's size. The artwork is black on clear; the colour replaces the black. An unknown name draws
// nothing.
class GitSymbol : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // The stroke width relative to the artwork's own, for heavier weights.
    Q_PROPERTY(double weight READ weight WRITE setWeight NOTIFY weightChanged)

public:
    explicit GitSymbol(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double weight() const { return m_weight; }
    void setWeight(double weight);

    // Whether a symbol of that name exists.
    static bool exists(const QString &name);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void nameChanged();
    void colorChanged();
    void weightChanged();

private:
    void reload();

    QString m_name;
    QColor m_color = Qt::white;
    double m_weight = 1.0;
    QSvgRenderer m_renderer;
    bool m_hasArtwork = false;
};
