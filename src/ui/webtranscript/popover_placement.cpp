#include "ui/webtranscript/popover_placement.h"

#include <algorithm>

namespace {

constexpr double hoverHalfWidth = 110;
constexpr double hoverHalfHeight = 66;
constexpr double hoverGap = 10;
constexpr double edgeMargin = 12;
constexpr double runCardGap = 6;

QSizeF runCardSize(double width, double height, double maximumWidth, double maximumHeight)
{
    return { std::min(maximumWidth, std::max(280.0, width - 2 * edgeMargin)),
        std::min(maximumHeight, std::max(180.0, height - 2 * edgeMargin)) };
}

} // namespace

QPointF PopoverPlacement::hoverCardCenter(double width, double height, double anchorX, double anchorY)
{
    const double minX = hoverHalfWidth + edgeMargin;
    const double maxX = width - minX;
    const double offsetX = hoverHalfWidth + hoverGap;
    double x = 0;
    if (anchorX + offsetX <= maxX)
        x = std::max(minX, anchorX + offsetX);
    else if (anchorX - offsetX >= minX)
        x = std::min(maxX, anchorX - offsetX);
    else
        x = std::min(maxX, std::max(minX, anchorX));
    const double minY = hoverHalfHeight + edgeMargin;
    const double maxY = height - minY;
    const double offsetY = hoverHalfHeight + hoverGap;
    double y = 0;
    if (anchorY - offsetY >= minY)
        y = anchorY - offsetY;
    else if (anchorY + offsetY <= maxY)
        y = anchorY + offsetY;
    else
        y = std::min(maxY, std::max(minY, anchorY - offsetY));
    return { x, y };
}

QRectF PopoverPlacement::runCardFrame(
    double width, double height, double anchorX, double anchorY, double maximumWidth, double maximumHeight)
{
    const QSizeF size = runCardSize(width, height, maximumWidth, maximumHeight);
    const double w = size.width();
    const double h = size.height();
    const double x = std::min(width - w / 2 - edgeMargin, std::max(anchorX, w / 2 + edgeMargin));
    double y = 0;
    if (runCardIsAbove(width, height, anchorX, anchorY, maximumWidth, maximumHeight))
        y = anchorY - h / 2 - runCardGap;
    else if (anchorY + h / 2 + runCardGap <= height - h / 2 - edgeMargin)
        y = anchorY + h / 2 + runCardGap;
    else
        y = std::min(height - h / 2 - edgeMargin, std::max(h / 2 + edgeMargin, anchorY + h / 2 + runCardGap));
    return { x - w / 2, y - h / 2, w, h };
}

bool PopoverPlacement::runCardIsAbove(
    double width, double height, double anchorX, double anchorY, double maximumWidth, double maximumHeight)
{
    Q_UNUSED(anchorX)
    const double h = runCardSize(width, height, maximumWidth, maximumHeight).height();
    return anchorY - h / 2 - runCardGap >= h / 2 + edgeMargin;
}
