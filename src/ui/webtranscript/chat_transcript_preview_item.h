#pragma once

#include "ui/webtranscript/chat_transcript_preview.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The item of a conversation's preview in a fixed viewport. It makes the preview's page feed
// (`preview`), which the view hands its inputs and whose page it shows; the feed lives as long as
// the item. GUI thread.
class ChatTranscriptPreviewItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatTranscriptPreview *preview READ preview CONSTANT)

public:
    explicit ChatTranscriptPreviewItem(QQuickItem *parent = nullptr);

    ChatTranscriptPreview *preview() const { return m_preview; }

private:
    ChatTranscriptPreview *m_preview;
};
