#pragma once

#include "platform/desktop_notifications.h"

#include <QFuture>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <optional>

// Announces a finished answer with one desktop notification, at most once per answer and process
// however many paths report the same completion. Notifications are off when the user turned
// them off (Preferences::notificationsEnabled; on unless stored as off).
class ChatCompletionNotificationCenter
{
public:
    // The process-wide instance, posting through the session bus (or the console without one).
    static ChatCompletionNotificationCenter &shared();

    explicit ChatCompletionNotificationCenter(DesktopNotifier notifier);
    // Waits for the notifications still being posted.
    ~ChatCompletionNotificationCenter();
    ChatCompletionNotificationCenter(const ChatCompletionNotificationCenter &) = delete;
    ChatCompletionNotificationCenter &operator=(const ChatCompletionNotificationCenter &) = delete;

    // Posts the notification of one answer: `title` (empty: "Corvane"), the start of `text` as its
    // body, and the id "tarnwick.<threadID>.<identity>". `messageIdentity` ("assistant:<id>" or
    // "session:<id>|sha256:<digest>") is trimmed; a blank one or one already posted or being posted
    // does nothing. When posting fails the identity is forgotten again, so a later call may retry.
    // Any thread; returns at once, and the returned future (which callers may ignore) finishes once
    // the notification was handed on or given up.
    QFuture<void> notifyCompletion(
        const QString &threadID, const QString &title, const QString &messageIdentity, const QString &text);

    // The identity under which callers report an answer (AnswerIdentity::messageIdentityKey):
    // "assistant:<id>" when the assistant message's id is known (not blank), else
    // "session:<session id or unknown-session>|sha256:<lower-case hex SHA-256 of the UTF-8 text>".
    static QString messageIdentity(
        const std::optional<QString> &assistantMessageID, const std::optional<QString> &sessionID, const QString &text);

    // The summary for a thread's title, which stays one line: white space folded to single blanks and
    // trimmed; "Corvane" when nothing is left.
    static QString notificationTitle(const QString &title);
    // The body for an answer: white space folded to single blanks and trimmed, cut to 180 characters
    // (then trimmed and followed by "…"); "The latest agent response is ready." when nothing is left.
    static QString notificationBody(const QString &text);

private:
    static bool notificationsEnabled();
    void post(const QString &identity, const DesktopNotification &notification);

    DesktopNotifier m_notifier;
    // One notification at a time, off the caller's thread: the bus call may block for a while.
    QThreadPool m_queue;
    QMutex m_lock;
    // Trimmed identities whose notification was posted or is being posted.
    QSet<QString> m_deliveredOrPendingMessageIdentities;
};
