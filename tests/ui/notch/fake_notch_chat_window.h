#pragma once

#include "../../viewmodel/chats/fake_chat_deck_window.h"
#include "viewmodel/chats/notch_chat_window.h"

// A window as the notch sees it: the deck's fake with what the notch reads beyond it, and the
// operations only the notch starts recorded.
class FakeNotchChatWindow : public BasicFakeChatDeckWindow<NotchChatWindow>
{
public:
    QHash<QString, double> threadIntensities;
    QHash<QUuid, double> contextIntensities;
    QHash<QString, QDateTime> completions;
    QHash<QString, QList<ChatMessage>> threadMessages;

    QStringList dismissedCompletions;
    QStringList previewPrefetches;
    QStringList imageLoads;

    std::optional<double> runActivityIntensityForThread(const QString &id) const override
    {
        return threadIntensities.contains(id) ? std::optional(threadIntensities.value(id)) : std::nullopt;
    }
    std::optional<double> runActivityIntensityForComposingContext(const QUuid &id) const override
    {
        return contextIntensities.contains(id) ? std::optional(contextIntensities.value(id)) : std::nullopt;
    }
    std::optional<QDateTime> unseenCompletionDateForThread(const QString &id) const override
    {
        return completions.contains(id) ? std::optional(completions.value(id)) : std::nullopt;
    }
    QList<ChatMessage> displayMessagesForThread(const QString &id) const override { return threadMessages.value(id); }
    QList<ChatMessage> displayMessagesForComposingContext(const QUuid &id) const override
    {
        return contextMessages.value(id);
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
