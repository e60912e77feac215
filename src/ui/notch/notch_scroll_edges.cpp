#include "ui/notch/notch_scroll_edges.h"

#include <algorithm>
#include <cmath>

namespace NotchScrollEdges {

namespace {

double smoothstep(double x)
{
    return x * x * (3 - 2 * x);
}

double eased(double distance, double length)
{
    const double x = distance / length;
    return std::isnan(x) ? 0 : smoothstep(std::clamp(x, 0.0, 1.0));
}

double band(double progress, double length, double height)
{
    const double fraction = progress * length / height;
    return std::isnan(fraction) ? 0.48 : std::min(fraction, 0.48);
}

} // namespace

Progress progress(double contentOffset, double topInset, double bottomInset, double contentHeight,
    double containerHeight, double length)
{
    const double above = topInset + contentOffset;
    const double below = contentHeight + bottomInset - contentOffset - containerHeight;
    return { eased(above, length), eased(below, length) };
}

Mask mask(const Progress &progress, double length, double height)
{
    const double h = std::max(1.0, height);
    return { band(progress.top, length, h), band(progress.bottom, length, h) };
}

EdgeFade edgeFade(double minX, double maxX, double visibleWidth, double inset)
{
    const double leading = inset - minX;
    const double trailing = maxX - (visibleWidth - inset);
    const double depth = std::max({ 0.0, leading, trailing });
    const double p = std::min(depth / inset, 1.0);
    return { 1 - smoothstep(p), 1 - 0.08 * p };
}

} // namespace NotchScrollEdges

void SoftScrollEdgeGeometry::setLength(double value)
{
    if (value == m_length)
        return;
    m_length = value;
    Q_EMIT lengthChanged();
    update();
}

void SoftScrollEdgeGeometry::setContentY(double value)
{
    if (value == m_contentY)
        return;
    m_contentY = value;
    Q_EMIT geometryChanged();
    update();
}

void SoftScrollEdgeGeometry::setOriginY(double value)
{
    if (value == m_originY)
        return;
    m_originY = value;
    Q_EMIT geometryChanged();
    update();
}

void SoftScrollEdgeGeometry::setContentHeight(double value)
{
    if (value == m_contentHeight)
        return;
    m_contentHeight = value;
    Q_EMIT geometryChanged();
    update();
}

void SoftScrollEdgeGeometry::setHeight(double value)
{
    if (value == m_height)
        return;
    m_height = value;
    Q_EMIT geometryChanged();
    update();
}

void SoftScrollEdgeGeometry::update()
{
    // A Flickable's contentY counts from its originY; the distance past the top is their difference.
    const NotchScrollEdges::Progress next
        = NotchScrollEdges::progress(m_contentY - m_originY, 0, 0, m_contentHeight, m_height, m_length);
    const NotchScrollEdges::Mask mask = NotchScrollEdges::mask(next, m_length, m_height);
    if (next == m_progress && mask == m_mask)
        return;
    m_progress = next;
    m_mask = mask;
    Q_EMIT progressChanged();
}
