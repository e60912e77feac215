#include "ui/deck/chat_deck_zoom.h"

#include <algorithm>

namespace {

constexpr double cardCornerRadius = 20;

bool isUsable(const std::optional<QRectF> &rect)
{
    return rect && rect->width() > 1 && rect->height() > 1;
}

// The chat fades out near the end of a zoom that no portal keeps.
double fadeOpacity(double progress)
{
    return 1 - std::clamp((progress - 0.8) / 0.12, 0.0, 1.0);
}

} // namespace

ChatDeckZoomStep ChatDeckZoomStep::compute(const Input &input)
{
    const double p = std::clamp(input.progress, 0.0, 1.0);
    const QRectF content = input.contentFrame;
    if (p <= 0.0001 || content.width() <= 1 || content.height() <= 1)
        return {};
    if (input.reducesMotion) {
        ChatDeckZoomStep step;
        step.opacity = 1 - p;
        step.localClipSize = content.size();
        return step;
    }

    const QRectF target = isUsable(input.anchor) ? *input.anchor
                                                 : content.adjusted(content.width() * 0.03, content.height() * 0.03,
                                                     -content.width() * 0.03, -content.height() * 0.03);
    const QSizeF visibleCrop = content.size() + (target.size() - content.size()) * p;
    const double scale = (std::max(target.width() / content.width(), target.height() / content.height()) - 1) * p + 1;
    const QPointF centre = content.center() + (target.center() - content.center()) * p;

    ChatDeckZoomStep step;
    step.depth = p;
    const bool portalKeepsChat = input.anchor && input.usesPortal && input.anchor->width() > 1;
    if (input.isZoomingIntoChat)
        step.opacity = std::clamp(input.handoffProgress, 0.0, 1.0);
    else if (portalKeepsChat && input.anchor->height() > 1)
        step.opacity = 1;
    else
        step.opacity = fadeOpacity(p);

    const double divisor = std::max(0.001, scale);
    step.scale = scale;
    step.localClipSize = visibleCrop / divisor;
    step.localCornerRadius = cardCornerRadius * p / divisor;
    step.offset = centre - content.center();
    return step;
}

ChatDeckZoomCrop ChatDeckZoomCrop::inside(const QRectF &bounds, const QSizeF &size, double cornerRadius)
{
    const double width = std::min(bounds.width(), size.width());
    const double height = std::min(bounds.height(), size.height());
    const QRectF rect(bounds.center().x() - width / 2, bounds.center().y() - height / 2, width, height);
    return { rect, std::min({ cornerRadius, width / 2, height / 2 }) };
}
