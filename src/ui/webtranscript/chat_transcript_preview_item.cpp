#include "ui/webtranscript/chat_transcript_preview_item.h"

ChatTranscriptPreviewItem::ChatTranscriptPreviewItem(QQuickItem *parent)
    : QQuickItem(parent)
    , m_preview(new ChatTranscriptPreview(this))
{ }
