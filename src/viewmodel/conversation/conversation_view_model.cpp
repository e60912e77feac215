#include "viewmodel/conversation/conversation_view_model.h"

#include "viewmodel/base/face_values.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/messages/message_list_model.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/window/window_state.h"

using namespace FaceValues;

ConversationViewModel::ConversationViewModel(WindowState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_messages(state.messages.model())
{
    // Values derived from several members are announced with each of them; QML compares nothing, so
    // an announcement without a change costs one re-read.
    const auto renderIDChanged = [this] { Q_EMIT currentConversationRenderIDChanged(); };
    const auto loadingChanged = [this] { Q_EMIT isSelectedThreadLoadingChanged(); };
    m_state.conversation.selectedThreadID.addListener([this] { Q_EMIT selectedThreadIDChanged(); });
    m_state.conversation.selectedThreadID.addListener(renderIDChanged);
    m_state.conversation.selectedThreadID.addListener(loadingChanged);
    m_state.conversation.selectedThread.addListener([this] { Q_EMIT hasSelectedThreadChanged(); });
    m_state.conversation.loadingThreadID.addListener([this] { Q_EMIT loadingThreadIDChanged(); });
    m_state.conversation.loadingThreadID.addListener(loadingChanged);
    m_state.conversation.isComposingNewThread.addListener([this] { Q_EMIT isComposingNewThreadChanged(); });
    m_state.conversation.isComposingNewThread.addListener(renderIDChanged);
    m_state.conversation.activeComposingContextID.addListener([this] { Q_EMIT activeComposingContextIDChanged(); });
    m_state.conversation.activeComposingContextID.addListener(renderIDChanged);
    m_state.conversation.siriResponseBackdropHeight.addListener([this] { Q_EMIT siriResponseBackdropHeightChanged(); });
    m_state.conversation.cliContextInputTokens.addListener([this] { Q_EMIT cliContextInputTokensChanged(); });
    m_state.conversation.composerSendLiftOff.addListener([this] { Q_EMIT composerSendLiftOffChanged(); });
}

void ConversationViewModel::attach(const ComposingContextController &composingContexts)
{
    m_composingContexts = &composingContexts;
}

bool ConversationViewModel::hasSelectedThread() const
{
    return m_state.conversation.selectedThread.get().has_value();
}

bool ConversationViewModel::isSelectedThreadLoading() const
{
    const auto &selected = m_state.conversation.selectedThreadID.get();
    if (!selected || selected != m_state.conversation.loadingThreadID.get())
        return false;
    return m_state.messageCache.cachedMessagesByThreadID.value(*selected).isEmpty();
}

QString ConversationViewModel::currentConversationRenderID() const
{
    return m_composingContexts ? m_composingContexts->currentConversationRenderID() : QString();
}

QString ConversationViewModel::selectedThreadID() const
{
    const auto &v = m_state.conversation.selectedThreadID.get();
    return v.value_or(QString());
}

QString ConversationViewModel::loadingThreadID() const
{
    const auto &v = m_state.conversation.loadingThreadID.get();
    return v.value_or(QString());
}

bool ConversationViewModel::isComposingNewThread() const
{
    const auto &v = m_state.conversation.isComposingNewThread.get();
    return v;
}

QString ConversationViewModel::activeComposingContextID() const
{
    const auto &v = m_state.conversation.activeComposingContextID.get();
    return v ? v->toString(QUuid::WithoutBraces).toUpper() : QString();
}

double ConversationViewModel::siriResponseBackdropHeight() const
{
    const auto &v = m_state.conversation.siriResponseBackdropHeight.get();
    return v;
}

QString ConversationViewModel::composerSendLiftOffMessageID() const
{
    const auto &liftOff = m_state.conversation.composerSendLiftOff.get();
    return liftOff ? liftOff->messageID : QString();
}

QDateTime ConversationViewModel::composerSendLiftOffStartedAt() const
{
    const auto &liftOff = m_state.conversation.composerSendLiftOff.get();
    return liftOff ? liftOff->startedAt : QDateTime();
}

QVariant ConversationViewModel::cliContextInputTokens() const
{
    const auto &v = m_state.conversation.cliContextInputTokens.get();
    return v ? QVariant(*v) : QVariant();
}
