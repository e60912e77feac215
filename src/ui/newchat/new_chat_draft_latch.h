#pragma once

#include "platform/clock.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Whether the new-chat hero steps back for a draft being prepared. While the stage is interactive
// it follows the composer live; otherwise (during the hand-off of the first message) it keeps the
// state it last had. A draft that is emptied and refilled within one turn of the event loop never
// drops the prepared state: clearing takes effect one turn later, through the clock. GUI thread only.
class NewChatDraftLatch : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString composerText READ composerText WRITE setComposerText NOTIFY draftChanged)
    Q_PROPERTY(int attachmentCount READ attachmentCount WRITE setAttachmentCount NOTIFY draftChanged)
    Q_PROPERTY(bool isInteractive READ isInteractive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(bool hasDraft READ hasDraft NOTIFY draftChanged)
    Q_PROPERTY(bool isPrepared READ isPrepared NOTIFY preparedChanged)

public:
    explicit NewChatDraftLatch(QObject *parent = nullptr);
    ~NewChatDraftLatch() override;

    // A test's clock in place of the system's.
    void setClock(Clock &clock) { m_clock = &clock; }

    QString composerText() const { return m_text; }
    void setComposerText(const QString &text);
    int attachmentCount() const { return m_attachmentCount; }
    void setAttachmentCount(int count);
    bool isInteractive() const { return m_isInteractive; }
    void setInteractive(bool value);

    // Text with something besides white space and line breaks, or an attachment.
    bool hasDraft() const { return m_hasDraft; }
    bool isPrepared() const { return m_isInteractive ? m_hasDraft : m_latched; }

    // Shown: the latch takes the draft as it is.
    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void draftChanged();
    void preparedChanged();
    void interactiveChanged();

private:
    void updateDraft();
    void setLatched(bool value);

    Clock *m_clock;
    QString m_text;
    int m_attachmentCount = 0;
    bool m_isInteractive = true;
    bool m_hasDraft = false;
    bool m_latched = false;
    bool m_shown = false;
    TimerHandle m_clearTask;
};
