#include "ui/deck/chat_deck_card_geometry.h"

#include <algorithm>

ChatDeckHeroExpansion ChatDeckHeroExpansion::compute(
    double progress, double handoffProgress, bool isActive, const QRectF &cardRect, const QRectF &chatRect)
{
    if (!isActive || cardRect.width() <= 1 || cardRect.height() <= 1 || chatRect.width() <= 1 || chatRect.height() <= 1)
        return {};
    const double p = std::clamp(progress, 0.0, 1.0);
    const double h = std::clamp(handoffProgress, 0.0, 1.0);
    const double m = 1 - p;
    ChatDeckHeroExpansion step;
    step.active = true;
    step.cornerRadius = 20 * p;
    step.contentOpacity = std::clamp((p - 0.4) / 0.34, 0.0, 1.0);
    step.scaleX = 1 + (chatRect.width() / std::max(1.0, cardRect.width()) - 1) * m;
    step.scaleY = 1 + (chatRect.height() / std::max(1.0, cardRect.height()) - 1) * m;
    step.offset = (chatRect.center() - cardRect.center()) * m;
    step.shadowStrength = p;
    step.opacity = 1 - h;
    return step;
}

ChatDeckCardEntrance ChatDeckCardEntrance::compute(
    bool isOpen, bool isFocused, bool keepsFocusedCardVisible, bool reducesMotion)
{
    ChatDeckCardEntrance entrance;
    const bool visible = isOpen || (isFocused && keepsFocusedCardVisible);
    if (!visible) {
        entrance.opacity = 0;
        if (!reducesMotion && !isFocused) {
            entrance.scale = 0.985;
            entrance.offsetY = 6;
        }
    }
    if (reducesMotion)
        entrance.duration = 0.16;
    else if (!isFocused)
        entrance.duration = isOpen ? 0.22 : 0.1;
    else if (isOpen)
        entrance = { entrance.opacity, entrance.scale, entrance.offsetY, 0.12, 0.24 };
    else
        entrance.duration = 0.08;
    return entrance;
}

namespace ChatDeckLayout {

double contentWidth(double areaWidth)
{
    return std::min(maximumContentWidth, std::max(240.0, areaWidth - 2 * horizontalInset));
}

int columnCount(double contentWidth)
{
    return contentWidth >= 900 ? 3 : 2;
}

double cardWidth(double contentWidth)
{
    const int columns = columnCount(contentWidth);
    return std::max(10.0, (contentWidth - 2 * gridSideInset - (columns - 1) * cardSpacing) / columns);
}

double stripPillOpacity(double minX, double maxX, double visibleWidth, bool moreBefore, bool moreAfter, double inset)
{
    const double room = std::max(inset, 1.0);
    const double leading = moreBefore ? std::clamp(minX / room, 0.0, 1.0) : 1.0;
    const double trailing = moreAfter ? std::clamp((visibleWidth - maxX) / room, 0.0, 1.0) : 1.0;
    return std::min(leading, trailing);
}

} // namespace ChatDeckLayout
