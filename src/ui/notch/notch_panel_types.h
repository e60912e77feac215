#pragma once

// The chats' recent-chats panel as the notch's views name it: its controller and the models it
// provides, and a floating circle's hover preview with its backdrop, all made in C++.

#include "viewmodel/chats/notch_chat_preview_view_model.h"
#include "viewmodel/chats/notch_filter_pill_model.h"
#include "viewmodel/chats/notch_panel_card_model.h"
#include "viewmodel/chats/notch_panel_view_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct NotchPanelViewModelForeign {
    Q_GADGET
    QML_FOREIGN(NotchPanelViewModel)
    QML_NAMED_ELEMENT(NotchPanelViewModel)
    QML_UNCREATABLE("Created by the notch pill or the window's shell")
};

struct NotchPanelCardModelForeign {
    Q_GADGET
    QML_FOREIGN(NotchPanelCardModel)
    QML_NAMED_ELEMENT(NotchPanelCardModel)
    QML_UNCREATABLE("Provided by NotchPanelViewModel")
};

struct NotchFilterPillModelForeign {
    Q_GADGET
    QML_FOREIGN(NotchFilterPillModel)
    QML_NAMED_ELEMENT(NotchFilterPillModel)
    QML_UNCREATABLE("Provided by NotchPanelViewModel")
};

struct NotchChatPreviewViewModelForeign {
    Q_GADGET
    QML_FOREIGN(NotchChatPreviewViewModel)
    QML_NAMED_ELEMENT(NotchChatPreviewViewModel)
    QML_UNCREATABLE("Provided by NotchBarViewModel")
};

struct ChatPreviewBackdropModelForeign {
    Q_GADGET
    QML_FOREIGN(ChatPreviewBackdropModel)
    QML_NAMED_ELEMENT(ChatPreviewBackdropModel)
    QML_UNCREATABLE("Provided by NotchChatPreviewViewModel")
};
