#include "ui/modelpicker/reasoning_slider_geometry.h"

void ReasoningSliderGeometry::setLabelCount(int count)
{
    if (count == m_labelCount)
        return;
    m_labelCount = count;
    update();
}

void ReasoningSliderGeometry::setSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    update();
}

void ReasoningSliderGeometry::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    update();
}

double ReasoningSliderGeometry::dotX(int index) const
{
    return ReasoningSliderLayout::stopCentre(m_layout, index) - 3;
}

QList<double> ReasoningSliderGeometry::dotXs() const
{
    QList<double> xs;
    for (int index = 0; index < m_labelCount; ++index)
        xs.append(dotX(index));
    return xs;
}

int ReasoningSliderGeometry::stopAt(double x) const
{
    return ReasoningSliderLayout::stopAt(x, m_width, m_labelCount);
}

int ReasoningSliderGeometry::incremented() const
{
    return ReasoningSliderLayout::incremented(m_selectedIndex, m_labelCount);
}

int ReasoningSliderGeometry::decremented() const
{
    return ReasoningSliderLayout::decremented(m_selectedIndex, m_labelCount);
}

void ReasoningSliderGeometry::update()
{
    m_layout = ReasoningSliderLayout::layout(m_labelCount, m_selectedIndex, m_width);
    Q_EMIT changed();
}
