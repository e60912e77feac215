#pragma once

#include "ui/conversation/conversation_pane_parts_type.h"
#include "ui/newchat/new_chat_bubble_capturer.h"
#include "ui/newchat/new_chat_project_selector_model.h"
#include "viewmodel/window/app_view_model.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The root item of a conversation pane (ConversationPane.qml): it makes the pane's parts over the
// window's view model as the pane is given it, with the new-chat stage's project selector, and lets
// them go with the pane, after the pane's own items (they are its child objects, made after them).
// It joins the parts to what only the views hold: the selector shows what the stage's feed works
// out and hands it the user's choices, the hand-off follows the desktop's reduced-motion wish, and
// its capture requests go to the transcript's catcher of the first bubble. The window makes the pane
// anew each time it replaces the placeholder, so every pane has parts of its own and leaves none
// behind. GUI thread.
class ConversationPaneItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged REQUIRED)
    Q_PROPERTY(ConversationPaneParts *parts READ parts NOTIFY viewModelChanged)
    Q_PROPERTY(NewChatProjectSelectorModel *projectSelector READ projectSelector NOTIFY viewModelChanged)
    // The transcript's catcher of the first message's bubble, which answers the hand-off's capture
    // requests; without one no particles play.
    Q_PROPERTY(NewChatBubbleCapturer *firstMessageCapturer READ firstMessageCapturer WRITE setFirstMessageCapturer
            NOTIFY firstMessageCapturerChanged)

public:
    explicit ConversationPaneItem(QQuickItem *parent = nullptr);

    AppViewModel *viewModel() const { return m_viewModel; }
    // A pane shows one window's chats: given another view model, it makes its parts anew.
    void setViewModel(AppViewModel *viewModel);
    ConversationPaneParts *parts() const { return m_parts; }
    NewChatProjectSelectorModel *projectSelector() const { return m_projectSelector; }
    NewChatBubbleCapturer *firstMessageCapturer() const { return m_capturer; }
    void setFirstMessageCapturer(NewChatBubbleCapturer *capturer);

Q_SIGNALS:
    void viewModelChanged();
    void firstMessageCapturerChanged();

private:
    void joinViews();

    QPointer<AppViewModel> m_viewModel;
    QPointer<ConversationPaneParts> m_parts;
    QPointer<NewChatProjectSelectorModel> m_projectSelector;
    QPointer<NewChatBubbleCapturer> m_capturer;
};
