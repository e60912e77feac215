#include "viewmodel/assembly/conversation_pane_parts.h"

#include "viewmodel/composer/composer_view_model.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/messages/message_list_model.h"
#include "viewmodel/requests/requests_view_model.h"
#include "viewmodel/window/app_view_model.h"

using namespace Qt::StringLiterals;

ConversationPaneParts::ConversationPaneParts(AppViewModel &viewModel, QObject *parent)
    : QObject(parent)
    , m_state(this)
    , m_stageFeed(
          { viewModel.newChatStageInputs(), *viewModel.composer(), *viewModel.sidebar(), *viewModel.models() }, this)
    , m_handoff({ viewModel.clock(), *viewModel.conversation(), *viewModel.composer(), *viewModel.sound() }, this)
    , m_pageFeed(viewModel.transcriptViewInputs(), this)
{
    m_state.setObjectName(u"conversationPaneState"_s);
    m_handoff.setObjectName(u"newChatHandoff"_s);
    m_pageFeed.setObjectName(u"transcriptPageFeed"_s);

    // The pane's layers follow the conversation on show and its runs.
    ConversationViewModel *conversation = viewModel.conversation();
    MessageListModel *messages = conversation->messages();
    RequestsViewModel *requests = viewModel.requests();
    const auto followState = [this, conversation, messages, requests] {
        m_state.setComposingNewThread(conversation->isComposingNewThread());
        m_state.setMessageCount(messages->count());
        m_state.setHasActiveRunInCurrentContext(requests->hasActiveRunInCurrentContext());
        m_state.setSelectedThreadLoading(conversation->isSelectedThreadLoading());
    };
    followState();
    connect(conversation, &ConversationViewModel::isComposingNewThreadChanged, this, followState);
    connect(messages, &MessageListModel::countChanged, this, followState);
    connect(requests, &RequestsViewModel::changed, this, followState);
    connect(conversation, &ConversationViewModel::isSelectedThreadLoadingChanged, this, followState);
    m_state.componentComplete();

    // The hand-off starts and ends with the stage.
    const auto followStage = [this] { m_handoff.setShowsNewChatEmptyState(m_state.showsNewChatEmptyState()); };
    followStage();
    connect(&m_state, &ConversationPaneState::inputsChanged, this, followStage);

    // The page shows the conversation on show, its work and the send's lift-off.
    const auto followPage = [this, conversation, requests] {
        m_pageFeed.setConversationID(conversation->currentConversationRenderID());
        m_pageFeed.setConversationWorking(requests->hasActiveRunInCurrentContext());
        m_pageFeed.setLiftOffMessageID(conversation->composerSendLiftOffMessageID());
        m_pageFeed.setLiftOffStartedAt(conversation->composerSendLiftOffStartedAt());
    };
    followPage();
    connect(conversation, &ConversationViewModel::currentConversationRenderIDChanged, this, followPage);
    connect(conversation, &ConversationViewModel::composerSendLiftOffChanged, this, followPage);
    connect(requests, &RequestsViewModel::changed, this, followPage);
}

ConversationPaneParts::~ConversationPaneParts() = default;
