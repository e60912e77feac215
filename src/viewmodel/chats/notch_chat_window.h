#pragma once

#include "model/chat_message.h"
#include "viewmodel/chats/chat_deck_window.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// What the notch bar and the recent-chats panel read of their window beyond what the chat deck
// reads: how hard a chat's run works, when an unseen run finished, the
// messages a hover preview shows, and the few operations only they start. The window's view model
// implements it; the notch never reaches the view model otherwise. GUI thread only; `changed()` of
// the deck's input covers these reads too.
class NotchChatWindow : public ChatDeckWindow
{
    Q_OBJECT

public:
    using ChatDeckWindow::ChatDeckWindow;
    ~NotchChatWindow() override;

    // How hard the chat's run works, from its record's reasoning effort or tint: 1.0 for low up to
    // 3.2; none without a run record.
    virtual std::optional<double> runActivityIntensityForThread(const QString &threadID) const = 0;
    virtual std::optional<double> runActivityIntensityForComposingContext(const QUuid &contextID) const = 0;

    // When the unseen finished run of the thread completed; none when the thread has none.
    virtual std::optional<QDateTime> unseenCompletionDateForThread(const QString &threadID) const = 0;

    // The messages a preview shows: the live ones when the thread is shown and loaded, else the
    // cached ones; for a new chat its context's messages merged with its pending run's (the last 48).
    virtual QList<ChatMessage> displayMessagesForThread(const QString &threadID) const = 0;
    virtual QList<ChatMessage> displayMessagesForComposingContext(const QUuid &contextID) const = 0;

    // Operations.
    // The user dismissed the thread's unseen completion: it is seen now.
    virtual void dismissUnseenCompletion(const QString &threadID) = 0;
    // As prefetchThread, and also warms the markdown of the thread's last messages when they are
    // cached already (a hover preview is about to draw them).
    virtual void prefetchThreadForPreview(const QString &threadID) = 0;
    // Collects the image paths of the thread's transcript files in the background; when they differ
    // from those known, the thread's image revision rises and `changed()` follows.
    virtual void loadThreadPreviewImages(const QString &threadID) = 0;
};
