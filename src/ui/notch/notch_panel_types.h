#pragma once

// The chats' recent-chats panel as the notch's views name it: its controller and the models it
// provides, all made in C++.

#include "viewmodel/chats/notch_filter_pill_model.h"
#include "viewmodel/chats/notch_panel_card_model.h"
#include "viewmodel/chats/notch_panel_view_model.h"

#include <QObject>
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
