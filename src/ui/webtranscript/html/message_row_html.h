#pragma once

#include "model/chat_message.h"

#include <QString>

#include <utility>

// The pieces of one message inside its row of the transcript page: the message-part wrappers, the
// attachment image stack and file list, the selected-skill chips (as a group or inline at the skill
// placeholders, U+FFFC), the card that stands in for a long user message, the row's style token and
// message text as markdown. Every text from a message is escaped. Pure; any thread.
namespace MessageRowHtml {

inline constexpr char16_t skillPlaceholder = u'\uFFFC';
inline constexpr qsizetype longMessageCharacters = 680;
inline constexpr qsizetype longMessageLines = 13;

// `<div class="message-part <class>">content</div>`, or empty when the content is blank.
QString messagePartHTML(const QString &content, QLatin1StringView partClass);

// The attachments, file list and text parts; a detached message puts the file list and text in a
// `message-body` beside the images.
QString messageBodyHTML(
    const QString &imageStack, const QString &fileList, const QString &chips, const QString &content, bool detached);

// (image stack, file list) of the message's attachments: paths the page can load as images become
// stacked image cards, the others file lines.
std::pair<QString, QString> attachmentsHTML(const ChatMessage &message);

// Whether the path, the URL, or either's path component names an image file.
bool isImageAttachment(const QString &path, const QString &imageURL);

QString attachmentImageCardHTML(qsizetype index, const QString &imageURL, const QString &escapedName, qsizetype count);

// One chip; its icon is the skill glyph (a CSS mask) or "✦" when the glyph cannot be drawn.
QString skillChipHTML(const QString &displayName);

// The chips of all selected skills; empty without any.
QString selectedSkillChipsHTML(const ChatMessage &message);

// The n-th placeholder becomes the n-th skill's chip; placeholders left over are removed. Unchanged
// when the message has no selected skills or the HTML no placeholder.
QString inlineSkillChipsHTML(const QString &html, const ChatMessage &message);

// Whether a user text is long: 680 or more characters once trimmed, or more than 13 non-blank lines.
bool isLongUserMessage(const QString &text);

// The content, or for a long text the "Open full message" card around it (with the chips unless the
// text places them inline).
QString userLongMessageCardHTML(const ChatMessage &message, const QString &text, const QString &contentHTML);

// Whether a user's plain message has images, drawn outside its bubble.
bool hasDetachedAttachments(const ChatMessage &message, const QString &imageStack);

// "bubble" for the user's messages, "flat" for others, "card" for permission requests and task
// notifications.
QString messageRowStyle(const ChatMessage &message);

// Text as markdown HTML (line ends made LF, images as placeholders when off); the escaped plain-text
// block when the conversion gives nothing.
QString markdownContentHTML(const QString &text, bool showImagesEnabled, const QString &projectFolder = {});

} // namespace MessageRowHtml
