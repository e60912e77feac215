#pragma once

#include <QString>
#include <QStringView>

// Message markdown as the transcript page's HTML. Pure and stateless: safe on any thread.
namespace MarkdownHtml {

// The block conversion: headings, rules, quotes, lists, fenced code, visualisation blocks, tables
// and paragraphs, each block's text through inlineMarkdownToHTML. Empty for blank text.
// projectFolder resolves relative image and link paths (empty: they stay as written).
QString markdownToHTML(QStringView text, bool showImages, const QString &projectFolder = {});

// Code spans, images, links, strong and emphasised text of one block's text.
QString inlineMarkdownToHTML(QStringView text, bool showImages, const QString &projectFolder = {});

} // namespace MarkdownHtml
