#pragma once

// A conversation pane's view-model parts (src/viewmodel/assembly/) as the pane's views name
// them, made in C++ by the pane's item.

#include "viewmodel/assembly/conversation_pane_parts.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct ConversationPanePartsForeign {
    Q_GADGET
    QML_FOREIGN(ConversationPaneParts)
    QML_NAMED_ELEMENT(ConversationPaneParts)
    QML_UNCREATABLE("Made by its conversation pane")
};
