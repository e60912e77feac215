#pragma once

// The chats' thumbnail loader as the notch's views create it: NotchThumbnailLoader { path: ... }.

#include "viewmodel/chats/chat_thumbnail_loader.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct NotchThumbnailLoaderForeign {
    Q_GADGET
    QML_FOREIGN(ChatThumbnailLoader)
    QML_NAMED_ELEMENT(NotchThumbnailLoader)
};
