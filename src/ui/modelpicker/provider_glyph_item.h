#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A provider's mark drawn in one colour, as a template image is: the artwork's shape filled with
// `color`. Drawn on the CPU, so it looks the same whether or not the views' effects run.
class ProviderGlyphItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // "claude", "kimi", "kimi-modal" or "codex"; nothing is drawn for anything else.
    Q_PROPERTY(QString provider READ provider WRITE setProvider NOTIFY providerChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit ProviderGlyphItem(QQuickItem *parent = nullptr);

    QString provider() const { return m_provider; }
    void setProvider(const QString &provider);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void providerChanged();
    void colorChanged();

private:
    QString m_provider;
    QColor m_color = Qt::white;
};
