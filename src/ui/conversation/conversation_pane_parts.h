#pragma once

#include "ui/newchat/new_chat_bubble_capturer.h"
#include "ui/newchat/new_chat_project_selector_model.h"
#include "viewmodel/conversation/conversation_pane_state.h"
#include "viewmodel/newchat/new_chat_handoff.h"
#include "viewmodel/newchat/new_chat_stage_feed.h"
#include "viewmodel/transcript/transcript_page_feed.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppViewModel;

// The parts of one conversation pane that its views show: the pane's layers and composer inset
// (ConversationPaneState), the new-chat stage's project selector and its feed, the hand-off from
// the stage into the first conversation, and the transcript page's feed. Each is made over what it
// reads of the window's view model and follows the conversation on show through connections made
// here, so the pane's QML only binds to them. They live exactly as long as the parts object, which
// the pane's item makes with the pane and lets go with it (ConversationPaneItem). Nothing here needs
// QML: a test makes it over a view model and drives its parts directly. GUI thread only; the view
// model outlives it.
class ConversationPaneParts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its conversation pane")
    Q_PROPERTY(ConversationPaneState *state READ state CONSTANT)
    Q_PROPERTY(NewChatProjectSelectorModel *projectSelector READ projectSelector CONSTANT)
    Q_PROPERTY(NewChatHandoff *handoff READ handoff CONSTANT)
    // The transcript's catcher of the first message's bubble, which answers the hand-off's capture
    // requests; without one no particles play.
    Q_PROPERTY(NewChatBubbleCapturer *firstMessageCapturer READ firstMessageCapturer WRITE setFirstMessageCapturer
            NOTIFY firstMessageCapturerChanged)
    Q_PROPERTY(TranscriptPageFeed *pageFeed READ pageFeed CONSTANT)

public:
    explicit ConversationPaneParts(AppViewModel &viewModel, QObject *parent = nullptr);
    ~ConversationPaneParts() override;

    ConversationPaneState *state() { return &m_state; }
    NewChatProjectSelectorModel *projectSelector() { return &m_projectSelector; }
    NewChatStageFeed *stageFeed() { return &m_stageFeed; }
    NewChatHandoff *handoff() { return &m_handoff; }
    TranscriptPageFeed *pageFeed() { return &m_pageFeed; }
    NewChatBubbleCapturer *firstMessageCapturer() const { return m_capturer; }
    void setFirstMessageCapturer(NewChatBubbleCapturer *capturer);

Q_SIGNALS:
    void firstMessageCapturerChanged();

private:
    // Made in this order; they go in the reverse one.
    ConversationPaneState m_state;
    NewChatProjectSelectorModel m_projectSelector;
    NewChatStageFeed m_stageFeed;
    NewChatHandoff m_handoff;
    TranscriptPageFeed m_pageFeed;
    QPointer<NewChatBubbleCapturer> m_capturer;
};
