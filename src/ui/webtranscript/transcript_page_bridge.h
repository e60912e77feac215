#pragma once

#include <QJsonValue>
#include <QObject>

class WebTranscriptCoordinator;

// The one object the transcript page reaches over the web channel (as "cvBridge"): one method per
// message the page posts, each handing the body on unread to the coordinator, which validates it.
// It has nothing else a page could call.
class TranscriptPageBridge : public QObject
{
    Q_OBJECT
public:
    explicit TranscriptPageBridge(WebTranscriptCoordinator &coordinator);

    Q_INVOKABLE void cvLightbox(const QJsonValue &body);
    Q_INVOKABLE void cvScrollState(const QJsonValue &body);
    Q_INVOKABLE void cvSiriBackdrop(const QJsonValue &body);
    Q_INVOKABLE void cvRenderReady(const QJsonValue &body);
    Q_INVOKABLE void cvPatchPainted(const QJsonValue &body);
    Q_INVOKABLE void cvSubagentHover(const QJsonValue &body);
    Q_INVOKABLE void cvSubagentOpen(const QJsonValue &body);
    Q_INVOKABLE void cvReasoningPopover(const QJsonValue &body);
    Q_INVOKABLE void cvChangesPopover(const QJsonValue &body);
    Q_INVOKABLE void cvLongMessage(const QJsonValue &body);
    Q_INVOKABLE void cvOpenLink(const QJsonValue &body);

private:
    WebTranscriptCoordinator &m_coordinator;
};
