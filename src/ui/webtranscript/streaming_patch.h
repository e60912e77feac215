#pragma once

#include "model/chat_message.h"
#include "ui/webtranscript/html/message_content_html.h"

#include <QString>

// The native half of the streaming patch: the newest message's row, built again off the GUI thread,
// wrapped in the script that hands it to the page's cvPatchStreamingMessage. The row travels as one
// JSON string literal, so quotes, line breaks or "</script>" in it reach the page unchanged.
namespace StreamingPatch {

// The script for the message as the streaming row (never with send attributes): it notes the
// reading position, patches the row when the page can, applies the scroll policy and reports the
// scroll state. Pure; any thread.
QString patchScript(const ChatMessage &message, const MessageContentHtml::RenderSettings &settings);

// The fixed text before and after the row's literal.
QString patchPrefix();
QString patchSuffix();

// The patch script that, once run (whether or not it succeeded), has the page report patch
// `generation` as cvPatchPainted when it has drawn it.
QString reportingDrawn(const QString &script, int generation);

} // namespace StreamingPatch
