#include "ui/webtranscript/popover_placement.h"

#include <algorithm>

namespace {

constexpr double hoverHalfWidth = 110;
constexpr double hoverHalfHeight = 66;
constexpr double hoverGap = 10;
constexpr double edgeMargin = 12;
// From the pill's centre to the card: half a pill and a gap.
constexpr double pillClearance = 16;
// A card never gets shorter than this to fit its side; with less room it overlaps its pill.
constexpr double minimumRunCardHeight = 120;

// The part of the host's height a card may take: between the bar and the composer, a margin in.
struct Band {
    double top = 0;
    double bottom = 0;
};

double wantedHeight(double maximumHeight, double contentHeight)
{
    return std::min(maximumHeight, contentHeight > 0 ? contentHeight : maximumHeight);
}

Band clickableBand(double height, double topInset, double bottomInset)
{
    const double top = std::max(topInset, 0.0) + edgeMargin;
    return { top, std::max(top, height - std::max(bottomInset, 0.0) - edgeMargin) };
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

QRectF PopoverPlacement::runCardFrame(double width, double height, double anchorX, double anchorY, double maximumWidth,
    double maximumHeight, double contentHeight, double topInset, double bottomInset)
{
    const double w = std::min(maximumWidth, std::max(280.0, width - 2 * edgeMargin));
    const double x = std::min(width - w / 2 - edgeMargin, std::max(anchorX, w / 2 + edgeMargin));
    const Band band = clickableBand(height, topInset, bottomInset);
    const bool above = runCardIsAbove(height, anchorY, maximumHeight, contentHeight, topInset, bottomInset);
    const double room = above ? anchorY - pillClearance - band.top : band.bottom - (anchorY + pillClearance);
    const double h = std::min(
        { wantedHeight(maximumHeight, contentHeight), band.bottom - band.top, std::max(room, minimumRunCardHeight) });
    const double y = above ? anchorY - pillClearance - h : anchorY + pillClearance;
    return { x - w / 2, std::clamp(y, band.top, std::max(band.top, band.bottom - h)), w, h };
}

bool PopoverPlacement::runCardIsAbove(
    double height, double anchorY, double maximumHeight, double contentHeight, double topInset, double bottomInset)
{
    const Band band = clickableBand(height, topInset, bottomInset);
    const double below = band.bottom - (anchorY + pillClearance);
    const double above = anchorY - pillClearance - band.top;
    return below < wantedHeight(maximumHeight, contentHeight) && above > below;
}
