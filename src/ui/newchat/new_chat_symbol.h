#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A symbol of the project selector and picker ("folder.fill", "folder.badge.plus",
// "chevron.up.chevron.down", "magnifyingglass", "xmark.circle.fill", "checkmark", "plus", "circle.dashed") drawn at
// the item's size in one colour, or in a gradient from `color` at the top to `bottomColor` at the
// bottom. An unknown name draws nothing. Drawn with the CPU, so it looks the same with plain effects.
class NewChatSymbol : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // Invalid (the default): one colour.
    Q_PROPERTY(QColor bottomColor READ bottomColor WRITE setBottomColor NOTIFY changed)
    // Stroke width at a 24-point size; symbols scale with the item.
    Q_PROPERTY(double weight READ weight WRITE setWeight NOTIFY changed)

public:
    explicit NewChatSymbol(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor bottomColor() const { return m_bottomColor; }
    void setBottomColor(const QColor &color);
    double weight() const { return m_weight; }
    void setWeight(double weight);

    void paint(QPainter *painter) override;

    static bool exists(const QString &name);

Q_SIGNALS:
    void changed();

private:
    template <typename T> void assign(T &member, const T &value);

    QString m_name;
    QColor m_color = Qt::white;
    QColor m_bottomColor;
    double m_weight = 2;
};
