#include "ui/webtranscript/transcript_page_bridge.h"

#include "ui/webtranscript/web_transcript_coordinator.h"

TranscriptPageBridge::TranscriptPageBridge(WebTranscriptCoordinator &coordinator)
    : m_coordinator(coordinator)
{ }

void TranscriptPageBridge::cvLightbox(const QJsonValue &body)
{
    m_coordinator.receivePageMessage(u"cvLightbox", body);
}

void TranscriptPageBridge::cvScrollState(const QJsonValue &body)
{
    m_coordinator.receivePageMessage(u"cvScrollState", body);
}

void TranscriptPageBridge::cvSiriBackdrop(const QJsonValue &body)
{
    m_coordinator.receivePageMessage(u"cvSiriBackdrop", body);
}

void TranscriptPageBridge::cvRenderReady(const QJsonValue &body)
{
    m_coordinator.receivePageMessage(u"cvRenderReady", body);
}

void TranscriptPageBridge::cvPatchPainted(const QJsonValue &body)
{
    m_coordinator.receivePageMessage(u"cvPatchPainted", body);
}

void TranscriptPageBridge::cvSubagentHover(const QJsonValue &body)
{
    m_coordinator.receivePageMessage(u"cvSubagentHover", body);
}

void TranscriptPageBridge::cvSubagentOpen(const QJsonValue &body)
{
    m_coordinator.receivePageMessage(u"cvSubagentOpen", body);
}

void TranscriptPageBridge::cvReasoningPopover(const QJsonValue &body)
{
    m_coordinator.receivePageMessage(u"cvReasoningPopover", body);
}

void TranscriptPageBridge::cvChangesPopover(const QJsonValue &body)
{
    m_coordinator.receivePageMessage(u"cvChangesPopover", body);
}

void TranscriptPageBridge::cvLongMessage(const QJsonValue &body)
{
    m_coordinator.receivePageMessage(u"cvLongMessage", body);
}

void TranscriptPageBridge::cvOpenLink(const QJsonValue &body)
{
    m_coordinator.receivePageMessage(u"cvOpenLink", body);
}
