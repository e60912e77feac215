#pragma once

// The window's timeline services as the shell's views name them, made in C++ with the window's parts.

#include "viewmodel/timeline/timeline_host_feed.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct TimelineHostFeedForeign {
    Q_GADGET
    QML_FOREIGN(TimelineHostFeed)
    QML_NAMED_ELEMENT(TimelineHostFeed)
    QML_UNCREATABLE("A part of the window's WindowParts")
};
