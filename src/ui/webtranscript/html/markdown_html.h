#pragma once

#include <QString>
#include <QStringView>

// Message markdown as the transcript page's HTML. Pure and stateless: safe on any thread.
namespace MarkdownHtml {

// The block conversion: headings, rules, quotes, lists, fenced code (highlighted), visualisation
// blocks, tables and paragraphs, each block's text through inlineMarkdownToHTML. Empty for blank
// text. projectFolder resolves relative image and link paths (empty: relative links stay as
// written and relative images show as their "[Image: name]" placeholder).
QString markdownToHTML(QStringView text, bool showImages, const QString &projectFolder = {});

// Code spans, images, links, strong and emphasised text of one block's text.
QString inlineMarkdownToHTML(QStringView text, bool showImages, const QString &projectFolder = {});

// With images off, every markdown image of the text becomes its "[Image: name]" placeholder (as
// markdown text, before block conversion); with images on the text comes back unchanged.
QString hideImagesIfDisabled(QStringView text, bool showImages);

} // namespace MarkdownHtml
