#pragma once

#include "viewmodel/chats/chat_deck_window.h"

#include <QString>

// What the notch bar and the recent-chats panel ask of their window beyond what the chat deck asks:
// the few operations only they start. What they show comes from the window's published chats
// (ChatListingFeed). The window's chats implement it; the notch never reaches the view model
// otherwise. GUI thread only.
class NotchChatWindow : public ChatDeckWindow
{
    Q_OBJECT

public:
    using ChatDeckWindow::ChatDeckWindow;
    ~NotchChatWindow() override;

    // Operations.
    // The user dismissed the thread's unseen completion: it is seen now.
    virtual void dismissUnseenCompletion(const QString &threadID) = 0;
    // As prefetchThread, and also warms the markdown of the thread's last messages when they are
    // cached already (a hover preview is about to draw them).
    virtual void prefetchThreadForPreview(const QString &threadID) = 0;
    // Collects the image paths of the thread's transcript files in the background; when they differ
    // from those known, the thread's image revision rises and a new listing follows.
    virtual void loadThreadPreviewImages(const QString &threadID) = 0;
};
