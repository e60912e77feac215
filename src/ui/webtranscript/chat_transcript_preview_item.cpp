#include "ui/webtranscript/chat_transcript_preview_item.h"

ChatTranscriptPreviewItem::ChatTranscriptPreviewItem(QQuickItem *parent)
    : QQuickItem(parent)
    , m_preview(new ChatTranscriptPreview(this))
    , m_coordinator(new WebTranscriptCoordinator(this))
{
    // A preview shows the conversation as it is: no entrance of its history, a fixed column.
    m_coordinator->setProperty("suppressesOpeningHistoryAnimation", true);
    m_coordinator->setProperty("transcriptMaxWidth", 700);
    connect(m_preview, &ChatTranscriptPreview::inputsChanged, this, &ChatTranscriptPreviewItem::showPreview);
    showPreview();
}

void ChatTranscriptPreviewItem::showPreview()
{
    m_coordinator->setContent(m_preview->content());
    m_coordinator->setProperty("topPadding", m_preview->topPadding());
    m_coordinator->setProperty("bottomPadding", m_preview->resolvedBottomPadding());
}
