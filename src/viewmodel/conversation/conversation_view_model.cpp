#include "viewmodel/conversation/conversation_view_model.h"

#include "model/uuid_text.h"
#include "viewmodel/base/face_values.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/message_list_model.h"
#include "viewmodel/messages/messages.h"

using namespace FaceValues;

ConversationViewModel::ConversationViewModel(
    const Conversation &conversation, const Messages &messages, QObject *parent)
    : QObject(parent)
    , m_conversation(conversation.state())
    , m_cache(conversation.cache())
    , m_messages(messages.model())
{
    // Values derived from several members are announced with each of them; QML compares nothing, so
    // an announcement without a change costs one re-read.
    const auto renderIDChanged = [this] { Q_EMIT currentConversationRenderIDChanged(); };
    const auto loadingChanged = [this] { Q_EMIT isSelectedThreadLoadingChanged(); };
    m_conversation.selectedThreadID.addListener([this] { Q_EMIT selectedThreadIDChanged(); });
    m_conversation.selectedThreadID.addListener(renderIDChanged);
    m_conversation.selectedThreadID.addListener(loadingChanged);
    m_conversation.selectedThread.addListener([this] { Q_EMIT hasSelectedThreadChanged(); });
    m_conversation.loadingThreadID.addListener([this] { Q_EMIT loadingThreadIDChanged(); });
    m_conversation.loadingThreadID.addListener(loadingChanged);
    m_conversation.isComposingNewThread.addListener([this] { Q_EMIT isComposingNewThreadChanged(); });
    m_conversation.isComposingNewThread.addListener(renderIDChanged);
    m_conversation.activeComposingContextID.addListener([this] { Q_EMIT activeComposingContextIDChanged(); });
    m_conversation.activeComposingContextID.addListener(renderIDChanged);
    m_conversation.siriResponseBackdropHeight.addListener([this] { Q_EMIT siriResponseBackdropHeightChanged(); });
    m_conversation.cliContextInputTokens.addListener([this] { Q_EMIT cliContextInputTokensChanged(); });
    m_conversation.composerSendLiftOff.addListener([this] { Q_EMIT composerSendLiftOffChanged(); });
}

void ConversationViewModel::attach(const ComposingContextController &composingContexts)
{
    m_composingContexts = &composingContexts;
}

bool ConversationViewModel::hasSelectedThread() const
{
    return m_conversation.selectedThread.get().has_value();
}

bool ConversationViewModel::isSelectedThreadLoading() const
{
    const auto &selected = m_conversation.selectedThreadID.get();
    if (!selected || selected != m_conversation.loadingThreadID.get())
        return false;
    return m_cache.cachedMessagesByThreadID.value(*selected).isEmpty();
}

QString ConversationViewModel::currentConversationRenderID() const
{
    return m_composingContexts ? m_composingContexts->currentConversationRenderID() : QString();
}

QString ConversationViewModel::selectedThreadID() const
{
    const auto &v = m_conversation.selectedThreadID.get();
    return v.value_or(QString());
}

QString ConversationViewModel::loadingThreadID() const
{
    const auto &v = m_conversation.loadingThreadID.get();
    return v.value_or(QString());
}

bool ConversationViewModel::isComposingNewThread() const
{
    const auto &v = m_conversation.isComposingNewThread.get();
    return v;
}

QString ConversationViewModel::activeComposingContextID() const
{
    const auto &v = m_conversation.activeComposingContextID.get();
    return v ? UuidText::text(*v) : QString();
}

double ConversationViewModel::siriResponseBackdropHeight() const
{
    const auto &v = m_conversation.siriResponseBackdropHeight.get();
    return v;
}

QString ConversationViewModel::composerSendLiftOffMessageID() const
{
    const auto &liftOff = m_conversation.composerSendLiftOff.get();
    return liftOff ? liftOff->messageID : QString();
}

QDateTime ConversationViewModel::composerSendLiftOffStartedAt() const
{
    const auto &liftOff = m_conversation.composerSendLiftOff.get();
    return liftOff ? liftOff->startedAt : QDateTime();
}

QVariant ConversationViewModel::cliContextInputTokens() const
{
    const auto &v = m_conversation.cliContextInputTokens.get();
    return v ? QVariant(*v) : QVariant();
}
