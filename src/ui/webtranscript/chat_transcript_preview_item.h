#pragma once

#include "ui/webtranscript/web_transcript_coordinator.h"
#include "ui/webtranscript/web_transcript_types.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The item of a conversation's preview in a fixed viewport. It makes the preview's page feed
// (`preview`), which the view hands its inputs, and the page's coordinator (`coordinator`), whose
// page it shows: each change of the feed goes to the coordinator as the page's content and
// paddings. Both live as long as the item. GUI thread.
class ChatTranscriptPreviewItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatTranscriptPreview *preview READ preview CONSTANT)
    Q_PROPERTY(WebTranscriptCoordinator *coordinator READ coordinator CONSTANT)

public:
    explicit ChatTranscriptPreviewItem(QQuickItem *parent = nullptr);

    ChatTranscriptPreview *preview() const { return m_preview; }
    WebTranscriptCoordinator *coordinator() const { return m_coordinator; }

private:
    void showPreview();

    ChatTranscriptPreview *m_preview;
    WebTranscriptCoordinator *m_coordinator;
};
