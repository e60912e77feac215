#include "ui/notch/notch_peek_slot_item.h"

NotchPeekSlotItem::NotchPeekSlotItem(QQuickItem *parent)
    : QQuickItem(parent)
    , m_thumbnailLoader(new ChatThumbnailLoader(this))
{
    m_thumbnailLoader->classBegin();
}

void NotchPeekSlotItem::componentComplete()
{
    QQuickItem::componentComplete();
    m_thumbnailLoader->componentComplete(); // the view has handed it its path and size by now
}
