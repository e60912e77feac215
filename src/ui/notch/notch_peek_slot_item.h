#pragma once

#include "ui/notch/notch_thumbnail_loader_type.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The item of one picture's place in a card's image peek. It makes the thumbnail loader of its
// picture (`thumbnailLoader`), which the view hands the picture's path and size and hears the
// outcome from; the loader starts once the item is complete and lives as long as the item. GUI
// thread.
class NotchPeekSlotItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatThumbnailLoader *thumbnailLoader READ thumbnailLoader CONSTANT)

public:
    explicit NotchPeekSlotItem(QQuickItem *parent = nullptr);

    ChatThumbnailLoader *thumbnailLoader() const { return m_thumbnailLoader; }

protected:
    void componentComplete() override;

private:
    ChatThumbnailLoader *m_thumbnailLoader;
};
