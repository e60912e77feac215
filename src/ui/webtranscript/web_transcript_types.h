#pragma once

// The transcript page's feeds and values as the page's views name them (src/viewmodel/transcript/):
// a preview's feed, the subagent popover's refresh, what the page shows of a thread and the
// subagents a run spawned.

#include "viewmodel/transcript/chat_transcript_preview.h"
#include "viewmodel/transcript/spawned_subagents_value.h"
#include "viewmodel/transcript/subagent_conversation_refresh.h"
#include "viewmodel/transcript/web_transcript_input.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct ChatTranscriptPreviewForeign {
    Q_GADGET
    QML_FOREIGN(ChatTranscriptPreview)
    QML_NAMED_ELEMENT(ChatTranscriptPreview)
    QML_UNCREATABLE("Made by the preview's item")
};

struct SubagentConversationRefreshForeign {
    Q_GADGET
    QML_FOREIGN(SubagentConversationRefresh)
    QML_NAMED_ELEMENT(SubagentConversationRefresh)
};

struct WebTranscriptContentForeign {
    Q_GADGET
    QML_FOREIGN(WebTranscriptContent)
    QML_VALUE_TYPE(webTranscriptContent)
};

struct SpawnedSubagentsValueForeign {
    Q_GADGET
    QML_FOREIGN(SpawnedSubagentsValue)
    QML_VALUE_TYPE(spawnedSubagentList)
};
