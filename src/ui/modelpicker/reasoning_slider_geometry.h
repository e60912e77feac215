#pragma once

#include "ui/modelpicker/reasoning_slider_layout.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The slider's layout for its view, recomputed whenever the labels, the selection or the width
// change.
class ReasoningSliderGeometry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int labelCount READ labelCount WRITE setLabelCount NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY changed)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(int slotCount READ slotCount NOTIFY changed)
    Q_PROPERTY(int clampedIndex READ clampedIndex NOTIFY changed)
    Q_PROPERTY(double thumbMinX READ thumbMinX NOTIFY changed)
    Q_PROPERTY(double energyLevel READ energyLevel NOTIFY changed)
    // The leading edge of each stop's 6-point dot, lowest stop first (a property, so that the dots
    // move when the width or the labels change).
    Q_PROPERTY(QList<double> dotXs READ dotXs NOTIFY changed)

public:
    using QObject::QObject;

    int labelCount() const { return m_labelCount; }
    void setLabelCount(int count);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    double width() const { return m_width; }
    void setWidth(double width);
    int slotCount() const { return m_layout.slotCount; }
    int clampedIndex() const { return m_layout.clampedIndex; }
    double thumbMinX() const { return m_layout.thumbMinX; }
    double energyLevel() const { return m_layout.energyLevel; }

    // The leading edge of the 6-point dot of stop `index`.
    Q_INVOKABLE double dotX(int index) const;
    QList<double> dotXs() const;
    Q_INVOKABLE int stopAt(double x) const;
    Q_INVOKABLE int incremented() const;
    Q_INVOKABLE int decremented() const;

Q_SIGNALS:
    void changed();

private:
    void update();

    int m_labelCount = 1;
    int m_selectedIndex = 0;
    double m_width = 0;
    ReasoningSliderLayout::Layout m_layout;
};
