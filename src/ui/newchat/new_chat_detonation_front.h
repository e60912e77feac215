#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The detonation front of the first message's hand-off, drawn over the whole pane: from the top-
// centre anchor a flash along the top, a soft halo, a bright ring and rays spread out as `progress`
// runs from 0 to 1 (nothing is drawn at 0 or 1). Light adds to what lies below. Drawn with the CPU,
// so it looks the same with plain effects; the blurs of the halo and the flash are softened edges.
// Takes no input and is hidden from assistive technology.
class NewChatDetonationFront : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    // A lights the flash, the ring's edge and the rays, B the halo and the ring's body.
    Q_PROPERTY(QColor accentA READ accentA WRITE setAccentA NOTIFY accentsChanged)
    Q_PROPERTY(QColor accentB READ accentB WRITE setAccentB NOTIFY accentsChanged)

public:
    explicit NewChatDetonationFront(QQuickItem *parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    QColor accentA() const { return m_accentA; }
    void setAccentA(const QColor &color);
    QColor accentB() const { return m_accentB; }
    void setAccentB(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void progressChanged();
    void accentsChanged();

private:
    double m_progress = 0;
    QColor m_accentA = Qt::cyan;
    QColor m_accentB = Qt::blue;
};
