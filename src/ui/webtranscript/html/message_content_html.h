#pragma once

#include "model/chat_message.h"
#include "viewmodel/transcript/web_transcript_spawned_subagent.h"

#include <QHash>
#include <QList>
#include <QString>

// What a message shows inside its row of the transcript page, by role and kind: a progress message
// the working status, a permission request a small card, a tool call a one-line summary, a tool
// result muted text, an agent run its run block, a task notification a titled card, plain text as
// markdown or escaped text. Pure; any thread (an agent run reads its plan file: off the GUI thread).
namespace MessageContentHtml {

// The view's settings a message is drawn with.
struct RenderSettings {
    QHash<QString, bool> runLiveStateByRunID; // by run id (or record id)
    QHash<QString, QList<WebTranscriptSpawnedSubagent>> spawnedSubagentsByRunID;
    bool progressRowShimmerEnabled = true;
    bool markdownEnabled = true;
    bool showImagesEnabled = true;
    QString projectFolder; // the thread's project folder: relative image paths in message text resolve against it
};

inline constexpr qsizetype toolCallSummaryLimit = 120;

// The body placed in the row's content element: attachments, chips and the content.
QString messageRowBodyHTML(const ChatMessage &message, const RenderSettings &settings);

QString messageContentHTML(const ChatMessage &message, const RenderSettings &settings);

// Whether an agent-run message's run is live: the settings' state for its run id, else for its
// record id, else whether its status is running.
bool isRunLive(const AgentRunRecord &record, const RenderSettings &settings);

// "Opened <app>" for "open -a <app>", otherwise "Ran " and the command on one line (cut to 117
// characters and "..." beyond 120); "Ran a command" for a blank one.
QString toolCallSummaryText(const QString &command);

QString permissionCardHTML(const QString &command, bool resolved);

QString taskNotificationHTML(
    const ChatMessage::TaskNotificationInfo &info, bool markdownEnabled, bool showImagesEnabled);

} // namespace MessageContentHtml
