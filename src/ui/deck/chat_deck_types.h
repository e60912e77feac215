#pragma once

// The chats' deck objects as the deck's views name them: the overview's controller and the models it
// provides, and the zoom's anchor, all made in C++.

#include "viewmodel/chats/chat_deck_anchor_model.h"
#include "viewmodel/chats/chat_deck_card_model.h"
#include "viewmodel/chats/chat_deck_folder_filter_model.h"
#include "viewmodel/chats/chat_deck_overview_view_model.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct ChatDeckOverviewViewModelForeign {
    Q_GADGET
    QML_FOREIGN(ChatDeckOverviewViewModel)
    QML_NAMED_ELEMENT(ChatDeckOverviewViewModel)
    QML_UNCREATABLE("Created by the window's shell")
};

struct ChatDeckCardModelForeign {
    Q_GADGET
    QML_FOREIGN(ChatDeckCardModel)
    QML_NAMED_ELEMENT(ChatDeckCardModel)
    QML_UNCREATABLE("Provided by ChatDeckOverviewViewModel")
};

struct ChatDeckFolderFilterModelForeign {
    Q_GADGET
    QML_FOREIGN(ChatDeckFolderFilterModel)
    QML_NAMED_ELEMENT(ChatDeckFolderFilterModel)
    QML_UNCREATABLE("Provided by ChatDeckOverviewViewModel")
};

struct ChatDeckAnchorModelForeign {
    Q_GADGET
    QML_FOREIGN(ChatDeckAnchorModel)
    QML_NAMED_ELEMENT(ChatDeckAnchorModel)
    QML_UNCREATABLE("Owned by the window's chats")
};
