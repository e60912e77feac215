#include "ui/webtranscript/html/message_row_html.h"

#include "markdown/markdown_links.h"
#include "messages/chat_attachment_image_cache.h"
#include "model/path_text.h"
#include "model/plain_text.h"
#include "model/visible_characters.h"
#include "ui/webtranscript/html/html_escaping.h"
#include "ui/webtranscript/html/markdown_html.h"
#include "ui/webtranscript/html/page_images.h"

#include <QUrl>

using namespace Qt::StringLiterals;
using HtmlEscaping::escapeHTML;

namespace MessageRowHtml {

namespace {

bool urlPathIsImage(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && ChatAttachmentImageCache::isImageFilePath(url.path());
}

} // namespace

QString messagePartHTML(const QString &content, QLatin1StringView partClass)
{
    if (content.trimmed().isEmpty())
        return {};
    return "<div class=\"message-part "_L1 + partClass + "\">"_L1 + content + "</div>"_L1;
}

QString messageBodyHTML(
    const QString &imageStack, const QString &fileList, const QString &chips, const QString &content, bool detached)
{
    const QString attachments = messagePartHTML(imageStack, "message-attachments"_L1);
    const QString files = messagePartHTML(fileList, "message-files"_L1);
    const QString text = messagePartHTML(chips + content, "message-text"_L1);
    if (!detached)
        return attachments + files + text;
    if (files.isEmpty() && text.isEmpty())
        return attachments;
    return attachments + "<div class=\"message-body\">"_L1 + files + text + "</div>"_L1;
}

bool isImageAttachment(const QString &path, const QString &imageURL)
{
    return ChatAttachmentImageCache::isImageFilePath(path) || ChatAttachmentImageCache::isImageFilePath(imageURL)
        || urlPathIsImage(path) || urlPathIsImage(imageURL);
}

QString attachmentImageCardHTML(qsizetype index, const QString &imageURL, const QString &escapedName, qsizetype count)
{
    return "<span class=\"attachment-image-card\" style=\"--cv-i: "_L1 + QString::number(index) + "; --cv-rev: "_L1
        + QString::number(count - 1 - index)
        + "\"><span class=\"attachment-image-wow\"><img loading=\"lazy\" class=\"attachment-image\" src=\""_L1
        + escapeHTML(imageURL) + "\" alt=\""_L1 + escapedName + "\"></span></span>"_L1;
}

std::pair<QString, QString> attachmentsHTML(const ChatMessage &message)
{
    QList<std::pair<QString, QString>> images; // (URL, escaped name)
    QString fileList;
    for (const QString &path : message.attachmentPaths) {
        const std::optional<QString> url = MarkdownLinks::resolvedImageSource(path, QString());
        const QString name = escapeHTML(PathText::lastPathComponent(path));
        if (url && isImageAttachment(path, *url))
            images.append({ *url, name });
        else
            fileList += "<div class=\"attachment\">"_L1 + name + "</div>"_L1;
    }
    if (images.isEmpty())
        return { QString(), fileList };
    QString stack
        = "<div class=\"attachment-image-stack\" data-count=\""_L1 + QString::number(images.size()) + "\">"_L1;
    for (qsizetype i = 0; i < images.size(); ++i)
        stack += attachmentImageCardHTML(i, images[i].first, images[i].second, images.size());
    stack += "</div>"_L1;
    return { stack, fileList };
}

QString skillChipHTML(const QString &displayName)
{
    const QString icon = PageImages::skillIconImageURL().isEmpty()
        ? u"<span class=\"selected-skill-chip-icon-text\">\u2726</span>"_s
        : u"<span class=\"selected-skill-chip-icon-mask selected-skill-chip-icon-mask-skill\"></span>"_s;
    return "<span class=\"selected-skill-chip\">\n  <span class=\"selected-skill-chip-icon\" aria-hidden=\"true\">"_L1
        + icon + "</span>\n  <span class=\"selected-skill-chip-label\">"_L1 + escapeHTML(displayName)
        + "</span>\n</span>"_L1;
}

QString selectedSkillChipsHTML(const ChatMessage &message)
{
    QString chips;
    for (const ChatMessage::SelectedSkill &skill : message.selectedSkills)
        chips += skillChipHTML(skill.displayName);
    return chips;
}

QString inlineSkillChipsHTML(const QString &html, const ChatMessage &message)
{
    if (message.selectedSkills.isEmpty() || !html.contains(QChar(skillPlaceholder)))
        return html;
    QString out = html;
    qsizetype from = 0;
    for (const ChatMessage::SelectedSkill &skill : message.selectedSkills) {
        const qsizetype at = out.indexOf(QChar(skillPlaceholder), from);
        if (at < 0)
            break;
        const QString chip = skillChipHTML(skill.displayName);
        out.replace(at, 1, chip);
        from = at + chip.size();
    }
    out.remove(QChar(skillPlaceholder));
    return out;
}

bool isLongUserMessage(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (trimmed.size() >= longMessageCharacters && VisibleCharacters::count(trimmed) >= longMessageCharacters)
        return true;
    qsizetype lines = 0;
    for (const QStringView line : PlainText::splitLines(trimmed, PlainText::CrLf::OneBreak)) {
        if (!line.trimmed().isEmpty() && ++lines > longMessageLines)
            return true;
    }
    return false;
}

QString userLongMessageCardHTML(const ChatMessage &message, const QString &text, const QString &contentHTML)
{
    if (!isLongUserMessage(text))
        return contentHTML;
    const QString chips = text.contains(QChar(skillPlaceholder)) ? QString() : selectedSkillChipsHTML(message);
    return "<div class=\"user-long-card\" role=\"button\" tabindex=\"0\" aria-label=\"Open full message\" "
           "data-cv-long-message=\"1\" data-message-id=\""_L1
        + escapeHTML(message.id) + "\">\n  <div class=\"user-long-content\">"_L1 + chips + contentHTML
        + "</div>\n</div>"_L1;
}

bool hasDetachedAttachments(const ChatMessage &message, const QString &imageStack)
{
    return !imageStack.isEmpty() && message.role == ChatMessage::Role::User
        && std::holds_alternative<ChatMessage::Plain>(message.displayKind);
}

QString messageRowStyle(const ChatMessage &message)
{
    if (std::holds_alternative<ChatMessage::PermissionRequest>(message.displayKind)
        || std::holds_alternative<ChatMessage::TaskNotification>(message.displayKind))
        return u"card"_s;
    return message.role == ChatMessage::Role::User ? u"bubble"_s : u"flat"_s;
}

QString markdownContentHTML(const QString &text, bool showImagesEnabled, const QString &projectFolder)
{
    QString normalized = text;
    normalized.replace("\r\n"_L1, "\n"_L1);
    normalized.replace(u'\r', u'\n');
    const QString shown = MarkdownHtml::hideImagesIfDisabled(normalized, showImagesEnabled);
    QString html = MarkdownHtml::markdownToHTML(shown, showImagesEnabled, projectFolder);
    if (!html.isEmpty())
        return html;
    return "<div class=\"plain-text\">"_L1 + escapeHTML(shown) + "</div>"_L1;
}

} // namespace MessageRowHtml
