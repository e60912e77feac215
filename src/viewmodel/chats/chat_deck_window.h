#pragma once

#include "model/claude_thread_summary.h"
#include "model/pending_sidebar_thread.h"

#include <QObject>
#include <QString>

// What the chat deck asks of its window: the few operations a card or a header button starts. What
// it shows comes from the window's published chats (ChatListingFeed). The window's chats implement
// it; the deck never reaches the view model otherwise. GUI thread only.
class ChatDeckWindow : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ChatDeckWindow() override;

    // Operations.
    virtual void selectThread(const QString &threadID) = 0;
    virtual void selectComposingContext(const PendingSidebarThread &chat) = 0;
    // Loads the thread's messages into the message cache in the background unless it is shown or
    // cached already.
    virtual void prefetchThread(const QString &threadID) = 0;
    // Hides the thread from the sidebar and the deck; its transcript stays.
    virtual void archiveThread(const ClaudeThreadSummary &thread) = 0;
    // The folder a new chat starts in (remembered for the next start).
    virtual void setActiveFolderProjectPath(const QString &projectPath) = 0;
    virtual void startNewThread(const QString &projectPath) = 0;
    // Adds a folder to the thread list (or restores a hidden one); the window reports the outcome.
    virtual void addProjectToSidebar(const QString &folderPath) = 0;
    // Stores the trimmed title as the thread's custom title; a blank title changes nothing.
    virtual void renameThread(const ClaudeThreadSummary &thread, const QString &title) = 0;
};
