#pragma once

#include "../../viewmodel/chats/fake_chat_deck_window.h"
#include "viewmodel/chats/notch_chat_preview_view_model.h"
#include "viewmodel/chats/notch_chat_window.h"

// A window as the notch sees it: the deck's fake with the messages its previews show, and the
// operations only the notch starts recorded.
class FakeNotchChatWindow : public BasicFakeChatDeckWindow<NotchChatWindow>, public ChatPreviewMessages
{
public:
    QHash<QString, QList<ChatMessage>> threadMessages;

    QStringList dismissedCompletions;
    QStringList previewPrefetches;
    QStringList imageLoads;

    QList<ChatMessage> displayMessages(const ChatDeckConversation &chat) const override
    {
        if (const auto *threadID = std::get_if<QString>(&chat.target))
            return threadMessages.value(*threadID);
        return contextMessages.value(std::get<QUuid>(chat.target));
    }

    void dismissUnseenCompletion(const QString &id) override
    {
        dismissedCompletions.append(id);
        unseen.remove(id);
        touch();
    }
    void prefetchThreadForPreview(const QString &id) override { previewPrefetches.append(id); }
    void loadThreadPreviewImages(const QString &id) override { imageLoads.append(id); }
};
