#pragma once

#include "viewmodel/conversation/conversation_pane_state.h"
#include "viewmodel/newchat/new_chat_handoff.h"
#include "viewmodel/newchat/new_chat_stage_feed.h"
#include "viewmodel/transcript/transcript_page_feed.h"

#include <QObject>

class AppViewModel;

// The view-model parts of one conversation pane: the pane's layers and composer inset
// (ConversationPaneState), the new-chat stage's feed, the hand-off from the stage into the first
// conversation, and the transcript page's feed. Each is made over what it reads of the window's view
// model and follows the conversation on show through connections made here. They live exactly as
// long as the parts object, which the pane's item makes with the pane and lets go with it
// (ConversationPaneItem); the item joins them to what only the views hold (the stage's selector, the
// transcript's bubble catcher, the desktop's reduced-motion wish). Nothing here needs QML: a test
// makes it over a view model and drives its parts directly. GUI thread only; the view model
// outlives it.
class ConversationPaneParts : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ConversationPaneState *state READ state CONSTANT)
    Q_PROPERTY(NewChatHandoff *handoff READ handoff CONSTANT)
    Q_PROPERTY(TranscriptPageFeed *pageFeed READ pageFeed CONSTANT)

public:
    explicit ConversationPaneParts(AppViewModel &viewModel, QObject *parent = nullptr);
    ~ConversationPaneParts() override;

    ConversationPaneState *state() { return &m_state; }
    NewChatStageFeed *stageFeed() { return &m_stageFeed; }
    NewChatHandoff *handoff() { return &m_handoff; }
    TranscriptPageFeed *pageFeed() { return &m_pageFeed; }

private:
    // Made in this order; they go in the reverse one.
    ConversationPaneState m_state;
    NewChatStageFeed m_stageFeed;
    NewChatHandoff m_handoff;
    TranscriptPageFeed m_pageFeed;
};
