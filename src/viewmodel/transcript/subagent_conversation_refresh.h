#pragma once

#include "platform/clock.h"
#include "viewmodel/transcript/web_transcript_input.h"

#include <QObject>

// Keeps the subagent conversation popover's transcript current: it asks its owner for the thread's
// messages when the thread is set, and again 2 seconds after each answer while the owner reports the
// thread busy; once an answer comes while the thread is idle it stops, until another thread is set.
// Answers for a thread no longer shown are ignored, and loads never overlap. The subagent popover
// makes it (named by ui/webtranscript/web_transcript_types.h). GUI thread only.
class SubagentConversationRefresh : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString threadID READ threadID WRITE setThreadID NOTIFY threadIDChanged)
    Q_PROPERTY(bool threadBusy MEMBER m_threadBusy NOTIFY threadBusyChanged)
    Q_PROPERTY(bool showImagesEnabled READ showImagesEnabled WRITE setShowImagesEnabled NOTIFY contentChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY contentChanged)
    Q_PROPERTY(WebTranscriptContent content READ content NOTIFY contentChanged)

public:
    static constexpr std::chrono::milliseconds refreshPause{ 2000 };

    explicit SubagentConversationRefresh(QObject *parent = nullptr);

    QString threadID() const { return m_threadID; }
    void setThreadID(const QString &threadID);
    bool isLoading() const { return m_loading; }
    bool isEmpty() const { return m_content.messages.isEmpty(); }
    const WebTranscriptContent &content() const { return m_content; }
    bool showImagesEnabled() const { return m_content.showImagesEnabled; }
    void setShowImagesEnabled(bool enabled);
    void setClock(Clock &clock) { m_clock = &clock; }

    // The owner's answer to loadRequested: the thread's messages (empty when it has none, is not a
    // subagent thread, or the load was cancelled).
    void deliver(const QString &threadID, const QList<ChatMessage> &messages);

Q_SIGNALS:
    void threadIDChanged();
    void threadBusyChanged();
    void loadingChanged();
    void contentChanged();
    // The owner loads the thread's messages and answers with deliver().
    void loadRequested(const QString &threadID);

private:
    void requestLoad();

    QString m_threadID;
    bool m_threadBusy = false;
    bool m_loading = true; // until the first answer; never set back
    bool m_awaiting = false;
    WebTranscriptContent m_content;
    Clock *m_clock;
    TimerHandle m_pause;
};
