#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The arc of a usage ring: from twelve o'clock clockwise over `progress` of the circle, with a
// gradient from the palette's start to its end colour, a dot at each end (the end dot with a shadow
// ahead of it) and everything kept inside the ring's band. Nothing is drawn up to 0.002.
class UsageRingArc : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY lookChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY lookChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lookChanged)

public:
    explicit UsageRingArc(QQuickItem *parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    QColor startColor() const { return m_startColor; }
    void setStartColor(const QColor &color);
    QColor endColor() const { return m_endColor; }
    void setEndColor(const QColor &color);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void progressChanged();
    void lookChanged();

private:
    double m_progress = 0;
    QColor m_startColor;
    QColor m_endColor;
    double m_lineWidth = 8.5;
};
