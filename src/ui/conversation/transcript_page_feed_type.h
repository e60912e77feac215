#pragma once

// The transcript page's feed (src/viewmodel/transcript/) as the pane's views name it, made in C++
// with the pane's parts.

#include "viewmodel/transcript/transcript_page_feed.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct TranscriptPageFeedForeign {
    Q_GADGET
    QML_FOREIGN(TranscriptPageFeed)
    QML_NAMED_ELEMENT(TranscriptPageFeed)
    QML_UNCREATABLE("Made by its conversation pane")
};
