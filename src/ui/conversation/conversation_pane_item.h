#pragma once

#include "ui/conversation/conversation_pane_parts.h"
#include "viewmodel/window/app_view_model.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The root item of a conversation pane (ConversationPane.qml): it makes the pane's parts over the
// window's view model as the pane is given it, and lets them go with the pane, after the pane's own
// items (the parts are its child object, made after them). The window makes the pane anew each time
// it replaces the placeholder, so every pane has parts of its own and leaves none behind. GUI thread.
class ConversationPaneItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged REQUIRED)
    Q_PROPERTY(ConversationPaneParts *parts READ parts NOTIFY viewModelChanged)

public:
    explicit ConversationPaneItem(QQuickItem *parent = nullptr);

    AppViewModel *viewModel() const { return m_viewModel; }
    // A pane shows one window's chats: given another view model, it makes its parts anew.
    void setViewModel(AppViewModel *viewModel);
    ConversationPaneParts *parts() const { return m_parts; }

Q_SIGNALS:
    void viewModelChanged();

private:
    QPointer<AppViewModel> m_viewModel;
    QPointer<ConversationPaneParts> m_parts;
};
