#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A symbol of the timeline views ("terminal", "chevron.down", "brain", ...) drawn in one colour at
// the item's size. The symbols are line drawings kept as SVG under qrc:/Corvane/Ui/Timeline/symbols;
// an unknown name draws nothing. Drawn with the CPU, so it looks the same with plain effects.
class SymbolIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool available READ isAvailable NOTIFY nameChanged)

public:
    explicit SymbolIcon(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // Whether a symbol of that name exists.
    bool isAvailable() const;

    void paint(QPainter *painter) override;

    // The symbol's picture in the colour, `pixels` wide and high; a null image for an unknown name.
    static QImage render(const QString &name, int pixels, const QColor &color);
    static bool exists(const QString &name);

Q_SIGNALS:
    void nameChanged();
    void colorChanged();

private:
    QString m_name;
    QColor m_color = Qt::black;
};
