#pragma once

#include "platform/clock.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <chrono>

// The view state of one conversation pane: which layers show (the new-chat stage while a new chat
// is still empty, the thread loader over a thread that takes a while to read), the composer's
// measured height that the transcript keeps clear (remembered across launches while the composer
// is bare), and the "Scroll to latest" button. What the view model knows comes in through the
// input properties, which its conversation pane feeds (ConversationPaneParts). Delays run on a Clock.
// GUI thread.
class ConversationPaneState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its conversation pane")
    Q_INTERFACES(QQmlParserStatus)

    // Inputs.
    Q_PROPERTY(bool isComposingNewThread READ isComposingNewThread WRITE setComposingNewThread NOTIFY inputsChanged)
    Q_PROPERTY(int messageCount READ messageCount WRITE setMessageCount NOTIFY inputsChanged)
    Q_PROPERTY(bool hasActiveRunInCurrentContext READ hasActiveRunInCurrentContext WRITE setHasActiveRunInCurrentContext
            NOTIFY inputsChanged)
    // The selected thread is being read and nothing of it is cached.
    Q_PROPERTY(
        bool isSelectedThreadLoading READ isSelectedThreadLoading WRITE setSelectedThreadLoading NOTIFY inputsChanged)
    // The newest message is on screen, as the list reports it.
    Q_PROPERTY(bool isLatestMessageVisible READ isLatestMessageVisible WRITE setLatestMessageVisible NOTIFY
            isLatestMessageVisibleChanged)

    // A new chat without messages and without a run: the stage shows instead of the transcript.
    Q_PROPERTY(bool showsNewChatEmptyState READ showsNewChatEmptyState NOTIFY inputsChanged)
    Q_PROPERTY(
        bool isCenterThreadLoaderVisible READ isCenterThreadLoaderVisible NOTIFY isCenterThreadLoaderVisibleChanged)
    // The loader shows over an empty transcript: the pane's content is hidden and inert.
    Q_PROPERTY(
        bool isContentHiddenByThreadLoader READ isContentHiddenByThreadLoader NOTIFY isCenterThreadLoaderVisibleChanged)
    Q_PROPERTY(double composerInsetHeight READ composerInsetHeight NOTIFY composerInsetHeightChanged)
    Q_PROPERTY(bool showsScrollToLatestButton READ showsScrollToLatestButton NOTIFY isLatestMessageVisibleChanged)
    // Raised by every press of "Scroll to latest"; the list scrolls on each change.
    Q_PROPERTY(int scrollToLatestRequestID READ scrollToLatestRequestID NOTIFY scrollToLatestRequestIDChanged)

public:
    static constexpr std::chrono::milliseconds loaderShowDelay{ 120 };
    static constexpr std::chrono::milliseconds loaderMinimumDisplay{ 500 };

    explicit ConversationPaneState(QObject *parent = nullptr);

    void setClock(Clock *clock) { m_clock = clock; }

    bool isComposingNewThread() const { return m_isComposingNewThread; }
    void setComposingNewThread(bool value);
    int messageCount() const { return m_messageCount; }
    void setMessageCount(int value);
    bool hasActiveRunInCurrentContext() const { return m_hasActiveRun; }
    void setHasActiveRunInCurrentContext(bool value);
    bool isSelectedThreadLoading() const { return m_isSelectedThreadLoading; }
    void setSelectedThreadLoading(bool value);
    bool isLatestMessageVisible() const { return m_isLatestMessageVisible; }
    void setLatestMessageVisible(bool value);

    bool showsNewChatEmptyState() const;
    bool isCenterThreadLoaderVisible() const { return m_isLoaderVisible; }
    bool isContentHiddenByThreadLoader() const;
    double composerInsetHeight() const { return m_composerInsetHeight; }
    bool showsScrollToLatestButton() const { return !showsNewChatEmptyState() && !m_isLatestMessageVisible; }
    int scrollToLatestRequestID() const { return m_scrollToLatestRequestID; }

    // The composer column was measured; `isComposerBare`: no text, attachments, to-dos or
    // subagents, so the height is the one to remember.
    Q_INVOKABLE void handleComposerAreaHeightChange(double height, bool isComposerBare);
    Q_INVOKABLE void requestScrollToLatest();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void isLatestMessageVisibleChanged();
    void isCenterThreadLoaderVisibleChanged();
    void composerInsetHeightChanged();
    void scrollToLatestRequestIDChanged();

private:
    void updateCenterThreadLoader(bool isLoading);
    void setLoaderVisible(bool visible);

    Clock *m_clock;
    bool m_isComposingNewThread = false;
    int m_messageCount = 0;
    bool m_hasActiveRun = false;
    bool m_isSelectedThreadLoading = false;
    bool m_isLatestMessageVisible = true;
    bool m_isComplete = false;

    bool m_isLoaderVisible = false;
    TimerHandle m_loaderWork;
    std::chrono::milliseconds m_loaderShownAt{ 0 };
    double m_composerInsetHeight;
    int m_scrollToLatestRequestID = 0;
};
