#include "viewmodel/chats/chat_deck_anchor_model.h"

namespace {

// QRectF's own equality is fuzzy; a frame that moved by a fraction of a point is a new frame.
bool sameRect(const std::optional<QRectF> &a, const std::optional<QRectF> &b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return a->x() == b->x() && a->y() == b->y() && a->width() == b->width() && a->height() == b->height();
}

} // namespace

void ChatDeckAnchorModel::setRect(const std::optional<QRectF> &rect)
{
    const bool changed = !sameRect(m_rect, rect);
    m_rect = rect;
    if (changed)
        Q_EMIT rectChanged();
}
