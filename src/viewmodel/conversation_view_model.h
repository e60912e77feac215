#pragma once

#include "viewmodel/message_list_model.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

struct WindowState;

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
    Q_PROPERTY(
        double siriResponseBackdropHeight READ siriResponseBackdropHeight NOTIFY siriResponseBackdropHeightChanged)
    Q_PROPERTY(QVariant cliContextInputTokens READ cliContextInputTokens NOTIFY cliContextInputTokensChanged)
    // The visible conversation, one row per message, changing by message id.
    Q_PROPERTY(MessageListModel *messages READ messages CONSTANT)

public:
    ConversationViewModel(WindowState &state, QObject *parent);

    QString selectedThreadID() const;
    QString loadingThreadID() const;
    bool isComposingNewThread() const;
    QString activeComposingContextID() const;
    double siriResponseBackdropHeight() const;
    QVariant cliContextInputTokens() const;
    MessageListModel *messages() const { return m_messages; }

Q_SIGNALS:
    void selectedThreadIDChanged();
    void loadingThreadIDChanged();
    void isComposingNewThreadChanged();
    void activeComposingContextIDChanged();
    void siriResponseBackdropHeightChanged();
    void cliContextInputTokensChanged();

private:
    WindowState &m_state;
    MessageListModel *m_messages = nullptr;
};
