#pragma once

#include "model/agent_run_change_action.h"
#include "model/chat_message.h"
#include "model/composer_send_lift_off.h"
#include "ui/webtranscript/html/web_transcript_spawned_subagent.h"
#include "ui/webtranscript/render_keys.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>

#include <optional>

// What the transcript page shows of one thread, as the conversation's view model provides it: one
// value, replaced whole on every change, so the page compares keys instead of messages. Copies are
// cheap (the messages share their run records).
struct WebTranscriptContent {
    Q_GADGET
    QML_VALUE_TYPE(webTranscriptContent)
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

// The host's own values: the pane's layout, its popovers and presentation requests.
struct WebTranscriptLayout {
    double bottomPadding = 0; // below the last row, in pixels
    double topPadding = 0; // above the first row
    double transcriptMaxWidth = 760; // of the transcript column
    int scrollToBottomToken = 0; // each new value asks for one scroll to the bottom
    bool reasoningPopoverIsPresented = false;
    bool changesPopoverIsPresented = false;
    bool suppressesOpeningHistoryAnimation = false;
    std::optional<ChatTranscriptPresentationRelease> presentationRelease;
    bool showsTopBackdropProgressiveBlur = false;
    std::optional<QString> seismicMessageID;
    bool holdsSeismicReplies = false;
    bool veilsSeismicMessage = false;
    bool canLoadOlderMessages = false; // older messages are hidden and the page may ask for them

    bool operator==(const WebTranscriptLayout &) const = default;
};

Q_DECLARE_METATYPE(WebTranscriptContent)
