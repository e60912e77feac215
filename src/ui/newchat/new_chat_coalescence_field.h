#pragma once

#include "platform/clock.h"
#include "ui/newchat/new_chat_coalescence_rules.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Plays a coalescence once over the message list, from its start date: glowing motes stream from
// the top centre, spray out, curve in towards the bubble and settle cell by cell, each cell turning
// into its piece of the snapshot; the complete snapshot, drawn over the bubble's place, then fades
// out (gone 1.28 s after the start). Every frame is a pure function of the time since the start.
// Frames come 120 a second through a Clock (the system's unless a test gives one). Takes no input
// and is hidden from assistive technology.
class NewChatCoalescenceField : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // A NewChatCoalescencePointer with its start date set; anything else draws nothing.
    Q_PROPERTY(QVariant coalescence READ coalescence WRITE setCoalescence NOTIFY coalescenceChanged)
    // The motes' energy colour: system pink for the purple tint, system cyan for blue.
    Q_PROPERTY(QColor energyColor READ energyColor WRITE setEnergyColor NOTIFY energyColorChanged)

public:
    explicit NewChatCoalescenceField(QQuickItem *parent = nullptr);
    ~NewChatCoalescenceField() override;

    void setClock(Clock &clock);

    QVariant coalescence() const { return QVariant::fromValue(m_coalescence); }
    void setCoalescence(const QVariant &value);
    QColor energyColor() const { return m_energyColor; }
    void setEnergyColor(const QColor &color);

    // Seconds since the start at the clock's now; negative before it.
    double elapsed() const;
    bool isPlaying() const { return m_frames.isActive(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void coalescenceChanged();
    void energyColorChanged();

private:
    void schedule();
    void drawPieces(QPainter *painter, double t, QPointF origin) const;
    void drawMotes(QPainter *painter, double t, QPointF origin, bool glow) const;

    Clock *m_clock;
    TimerHandle m_frames;
    NewChatCoalescencePointer m_coalescence;
    QColor m_energyColor = QColor(100, 210, 255);
};
