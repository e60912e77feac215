#pragma once

#include "viewmodel/messages/message_list_model.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class ComposingContextController;
class Conversation;
class Messages;
struct ConversationState;
struct MessageCacheState;

// What the conversation pane shows (vm.conversation).
// Reads the window's state; a write goes through the property's setter and runs its observers.
class ConversationViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(QString selectedThreadID READ selectedThreadID NOTIFY selectedThreadIDChanged)
    Q_PROPERTY(QString loadingThreadID READ loadingThreadID NOTIFY loadingThreadIDChanged)
    Q_PROPERTY(bool isComposingNewThread READ isComposingNewThread NOTIFY isComposingNewThreadChanged)
    Q_PROPERTY(QString activeComposingContextID READ activeComposingContextID NOTIFY activeComposingContextIDChanged)
    // A listed thread is selected (its summary is known).
    Q_PROPERTY(bool hasSelectedThread READ hasSelectedThread NOTIFY hasSelectedThreadChanged)
    // The selected thread is being read and the window holds none of its messages yet.
    Q_PROPERTY(bool isSelectedThreadLoading READ isSelectedThreadLoading NOTIFY isSelectedThreadLoadingChanged)
    // The identity of the conversation on show: the selected thread's (a new chat keeps its own
    // once its first run made it a thread), "draft:<UUID>" for a new chat, else "none".
    Q_PROPERTY(
        QString currentConversationRenderID READ currentConversationRenderID NOTIFY currentConversationRenderIDChanged)
    Q_PROPERTY(
        double siriResponseBackdropHeight READ siriResponseBackdropHeight NOTIFY siriResponseBackdropHeightChanged)
    Q_PROPERTY(QVariant cliContextInputTokens READ cliContextInputTokens NOTIFY cliContextInputTokensChanged)
    // The first message of a send and when its send animation started; empty and invalid without one.
    Q_PROPERTY(QString composerSendLiftOffMessageID READ composerSendLiftOffMessageID NOTIFY composerSendLiftOffChanged)
    Q_PROPERTY(
        QDateTime composerSendLiftOffStartedAt READ composerSendLiftOffStartedAt NOTIFY composerSendLiftOffChanged)
    // The visible conversation, one row per message, changing by row (Messages).
    Q_PROPERTY(MessageListModel *messages READ messages CONSTANT)

public:
    ConversationViewModel(const Conversation &conversation, const Messages &messages, QObject *parent);
    // The controller the render id comes from; set once by the window.
    void attach(const ComposingContextController &composingContexts);

    QString selectedThreadID() const;
    QString loadingThreadID() const;
    bool isComposingNewThread() const;
    QString activeComposingContextID() const;
    bool hasSelectedThread() const;
    bool isSelectedThreadLoading() const;
    QString currentConversationRenderID() const;
    double siriResponseBackdropHeight() const;
    QVariant cliContextInputTokens() const;
    MessageListModel *messages() const { return m_messages; }
    QString composerSendLiftOffMessageID() const;
    QDateTime composerSendLiftOffStartedAt() const;

Q_SIGNALS:
    void selectedThreadIDChanged();
    void loadingThreadIDChanged();
    void isComposingNewThreadChanged();
    void activeComposingContextIDChanged();
    void hasSelectedThreadChanged();
    void isSelectedThreadLoadingChanged();
    void currentConversationRenderIDChanged();
    void siriResponseBackdropHeightChanged();
    void cliContextInputTokensChanged();
    // A send recorded its lift-off, or dropped it.
    void composerSendLiftOffChanged();

private:
    const ConversationState &m_conversation;
    const MessageCacheState &m_cache;
    MessageListModel *m_messages = nullptr;
    const ComposingContextController *m_composingContexts = nullptr;
};
