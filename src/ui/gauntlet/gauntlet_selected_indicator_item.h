#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The badge that marks Gauntlet mode in the model selector's face: the closed gauntlet, lowered
// and clipped by a dark disc lit from its top, ringed by the spectrum, with a violet glow around
// it; brighter while emphasised. The disc of diameter `size` is centred in the item, which leaves
// room around it for the glow. It does not animate by itself.
class GauntletSelectedIndicatorItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(bool emphasized READ isEmphasized WRITE setEmphasized NOTIFY changed)

public:
    explicit GauntletSelectedIndicatorItem(QQuickItem *parent = nullptr);

    double size() const { return m_size; }
    void setSize(double size);
    bool isEmphasized() const { return m_emphasized; }
    void setEmphasized(bool emphasized);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    double m_size = 20;
    bool m_emphasized = false;
};
