#include "viewmodel/conversation_view_model.h"

#include "viewmodel/face_values.h"
#include "viewmodel/message_list_model.h"
#include "viewmodel/window_state.h"

using namespace FaceValues;

ConversationViewModel::ConversationViewModel(WindowState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_messages(new MessageListModel(this))
{
    m_state.conversation.messages.addListener([this] { m_messages->setMessages(m_state.conversation.messages.get()); });
    m_state.conversation.selectedThreadID.addListener([this] { Q_EMIT selectedThreadIDChanged(); });
    m_state.conversation.loadingThreadID.addListener([this] { Q_EMIT loadingThreadIDChanged(); });
    m_state.conversation.isComposingNewThread.addListener([this] { Q_EMIT isComposingNewThreadChanged(); });
    m_state.conversation.activeComposingContextID.addListener([this] { Q_EMIT activeComposingContextIDChanged(); });
    m_state.conversation.siriResponseBackdropHeight.addListener([this] { Q_EMIT siriResponseBackdropHeightChanged(); });
    m_state.conversation.cliContextInputTokens.addListener([this] { Q_EMIT cliContextInputTokensChanged(); });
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

QVariant ConversationViewModel::cliContextInputTokens() const
{
    const auto &v = m_state.conversation.cliContextInputTokens.get();
    return v ? QVariant(*v) : QVariant();
}
