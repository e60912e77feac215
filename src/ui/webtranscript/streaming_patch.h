#pragma once

#include "model/chat_message.h"
#include "ui/webtranscript/html/message_content_html.h"

#include <QString>
#include <QStringView>

// The native half of the streaming patch: the newest message's row, built again off the GUI thread,
// wrapped in the script that hands it to the page's cvPatchStreamingMessage. The row travels as a
// JSON string literal, so quotes, line breaks or "</script>" in it reach the page unchanged.
//
// A long answer's row is large and each patch changes only its end, so the page keeps the row of
// the last patch it was sent (by that patch's generation) and a patch can bring only what follows
// the start it shares with that row. A page that does not hold that row patches nothing and its
// script returns false; every other patch script returns true.
namespace StreamingPatch {

// The message as the streaming row (never with send attributes). Pure; any thread.
QString rowHTML(const ChatMessage &message, const MessageContentHtml::RenderSettings &settings);

// A patch script notes the reading position, patches the row when the page can, applies the scroll
// policy and reports the scroll state. Pure; any thread.

// The patch script of a whole row, which the page keeps as patch `generation`'s row.
QString wholeRowScript(const QString &row, int generation);

// The patch script of the row made of the first `kept` units of patch `base`'s row and `tail`, which
// the page keeps as patch `generation`'s row.
QString changedEndScript(int base, qsizetype kept, QStringView tail, int generation);

// How many leading UTF-16 units two rows share, never ending between the halves of a surrogate pair.
qsizetype sharedStartLength(QStringView a, QStringView b);

// The fixed text before and after the row's expression.
QString patchPrefix();
QString patchSuffix();

// The patch script that, once run (whether or not it succeeded), has the page report patch
// `generation` as cvPatchPainted when it has drawn it. Its value is the patch script's.
QString reportingDrawn(const QString &script, int generation);

} // namespace StreamingPatch
