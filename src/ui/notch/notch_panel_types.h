#pragma once

// The chats' notch bar and recent-chats panel as the notch's views name them: the bar's controller
// with its circles and a circle's hover preview with its backdrop, the panel's controller and the
// models it provides, all made in C++.

#include "viewmodel/chats/notch_bar_view_model.h"
#include "viewmodel/chats/notch_chat_preview_view_model.h"
#include "viewmodel/chats/notch_filter_pill_model.h"
#include "viewmodel/chats/notch_floating_chat_model.h"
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

struct NotchBarViewModelForeign {
    Q_GADGET
    QML_FOREIGN(NotchBarViewModel)
    QML_NAMED_ELEMENT(NotchBarViewModel)
    QML_UNCREATABLE("Created by the window's shell")
};

struct NotchFloatingChatModelForeign {
    Q_GADGET
    QML_FOREIGN(NotchFloatingChatModel)
    QML_NAMED_ELEMENT(NotchFloatingChatModel)
    QML_UNCREATABLE("Provided by NotchBarViewModel")
};
