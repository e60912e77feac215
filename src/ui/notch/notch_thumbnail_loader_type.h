#pragma once

// The chats' thumbnail loader as the notch's views bind to it: NotchThumbnailLoader, made by the
// image peek's slot (NotchPeekSlotItem) for its picture.

#include "viewmodel/chats/chat_thumbnail_loader.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct NotchThumbnailLoaderForeign {
    Q_GADGET
    QML_FOREIGN(ChatThumbnailLoader)
    QML_NAMED_ELEMENT(NotchThumbnailLoader)
    QML_UNCREATABLE("Made by the image peek's slot")
};
