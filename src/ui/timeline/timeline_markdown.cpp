#include "ui/timeline/timeline_markdown.h"

#include "model/shared_cache.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

using namespace Qt::StringLiterals;

namespace {

SharedCache<QString, QString> &richTextCache()
{
    static SharedCache<QString, QString> cache(512, 16 * 1024 * 1024);
    return cache;
}

// Replaces each image of the document with its name as text, last first so positions hold.
void replaceImages(QTextDocument &document)
{
    struct Image {
        int position;
        int length;
        QString name;
    };
    QList<Image> images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat()) {
                const QString source = fragment.charFormat().toImageFormat().name();
                images.append({ fragment.position(), fragment.length(), source.section(u'/', -1) });
            }
        }
    }
    for (auto image = images.crbegin(); image != images.crend(); ++image) {
        QTextCursor cursor(&document);
        cursor.setPosition(image->position);
        cursor.setPosition(image->position + image->length, QTextCursor::KeepAnchor);
        cursor.insertText("[Image: "_L1 + image->name + u']', QTextCharFormat());
    }
}

} // namespace

QString TimelineMarkdown::richText(const QString &markdown, bool markdownEnabled)
{
    if (!markdownEnabled)
        return markdown.toHtmlEscaped().replace(u'\n', "<br>"_L1);
    if (auto cached = richTextCache().value(markdown))
        return *cached;
    QTextDocument document;
    document.setMarkdown(markdown,
        QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
    replaceImages(document);
    QString html = document.toHtml();
    // The document's default font is written on the body; the view's own font is to apply.
    static const QRegularExpression bodyStyle(u"<body style=\"[^\"]*\">"_s);
    html.replace(bodyStyle, u"<body>"_s);
    richTextCache().insert(markdown, html, markdown.size() + html.size());
    return html;
}

bool TimelineMarkdown::openLink(const QUrl &link)
{
    const QString scheme = link.scheme().toLower();
    if (scheme != "http"_L1 && scheme != "https"_L1 && scheme != "mailto"_L1)
        return false;
    return QDesktopServices::openUrl(link);
}
