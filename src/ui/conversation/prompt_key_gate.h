#pragma once

#include "platform/clock.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>

// Which answer a key gives to the permission prompt: Return allows once, "2" allows for the session,
// Escape denies, all without modifiers. A key counts only while the prompt itself holds the focus,
// and not in the first 0.5 s after a request is shown, so that a key meant for the composer (or
// typed just as the prompt appeared) never answers it. GUI thread.
class PromptKeyGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The request on show; empty while none is. Each new request starts the 0.5 s again.
    Q_PROPERTY(QString requestID READ requestID WRITE setRequestID NOTIFY requestIDChanged)

public:
    static constexpr std::chrono::milliseconds guardDelay{ 500 };
    // The answers, as the view model numbers them.
    enum Choice { None = -1, AllowOnce = 0, AllowForSession = 1, Deny = 2 };
    Q_ENUM(Choice)

    explicit PromptKeyGate(QObject *parent = nullptr);
    void setClock(Clock *clock) { m_clock = clock; }

    QString requestID() const { return m_requestID; }
    void setRequestID(const QString &requestID);

    // The answer of a key press (Qt key, its text and modifiers); None when it gives none.
    Q_INVOKABLE int choiceForKey(int key, const QString &text, int modifiers, bool promptHasFocus) const;
    // Whether a key press that gave no answer typed text of its own (printable, without Control,
    // Alt or Meta): the text the composer's draft takes instead.
    Q_INVOKABLE static bool isTypedText(const QString &text, int modifiers);

Q_SIGNALS:
    void requestIDChanged();

private:
    Clock *m_clock;
    QString m_requestID;
    std::chrono::milliseconds m_shownAt{ 0 };
};
