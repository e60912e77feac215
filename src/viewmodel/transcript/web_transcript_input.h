#pragma once

#include "model/agent_run_change_action.h"
#include "model/chat_message.h"
#include "model/composer_send_lift_off.h"
#include "viewmodel/transcript/web_transcript_spawned_subagent.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// What the transcript page shows of one thread, as the conversation's view model provides it: one
// value, replaced whole on every change, so the page compares keys instead of messages. Copies are
// cheap (the messages share their run records). QML names it `webTranscriptContent`
// (ui/webtranscript/web_transcript_types.h).
struct WebTranscriptContent {
    Q_GADGET

public:
    QList<ChatMessage> messages; // oldest first; the newest is the one that streams
    QString conversationID; // the thread shown
    QString renderCacheIdentity; // shares cached documents between views that draw the same thing
    QString projectFolder; // the thread's project folder: relative image paths resolve against it
    std::optional<ComposerSendLiftOff> composerSendLiftOff;
    QHash<QString, bool> runLiveStateByRunID; // by run id or record id
    QHash<QString, QList<WebTranscriptSpawnedSubagent>> spawnedSubagentsByRunID;
    QHash<QString, AgentRunChangeAction> runChangeActionInFlightByRunID; // by run id or record id
    bool progressRowShimmerEnabled = false;
    bool markdownEnabled = true;
    bool showImagesEnabled = true;

    bool operator==(const WebTranscriptContent &) const = default;
};

Q_DECLARE_METATYPE(WebTranscriptContent)
