#include "ui/richcontent/chat_markdown_view_rules.h"

#include "markdown/chat_markdown_parser.h"
#include "model/visible_characters.h"

using namespace Qt::StringLiterals;

namespace ChatMarkdownViewRules {

QString effectiveMarkdown(const QString &markdown, bool showImagesEnabled)
{
    return showImagesEnabled ? markdown : ChatMarkdownParser::replaceMarkdownImages(markdown);
}

bool shouldDeferRichText(const QString &effective, bool markdownEnabled, bool allowsDeferredRendering, bool isCached)
{
    if (!markdownEnabled || !allowsDeferredRendering || effective.isEmpty() || isCached)
        return false;
    const qsizetype length = effective.size();
    if (length > 419)
        return true;
    if (length < 180)
        return false;
    static constexpr QStringView markers[] = { u"```", u"](", u"\n- ", u"\n* ", u"\n1. ", u"| " };
    return std::ranges::any_of(markers, [&](QStringView marker) { return effective.contains(marker); });
}

QString renderTaskID(const QString &effective, bool markdownEnabled, bool showImagesEnabled)
{
    const auto flag = [](bool value) { return value ? "true"_L1 : "false"_L1; };
    return effective + u'|' + flag(markdownEnabled) + u'|' + flag(showImagesEnabled);
}

bool collapses(const QString &markdown, qsizetype collapseThresholdCharacters)
{
    return markdown.size() > collapseThresholdCharacters;
}

QString collapsedPreviewText(
    const QString &markdown, qsizetype collapseThresholdCharacters, qsizetype previewCharacterLimit)
{
    if (!collapses(markdown, collapseThresholdCharacters))
        return markdown;
    return VisibleCharacters::prefix(markdown, previewCharacterLimit).trimmed();
}

QString collapsedPreviewMarkdown(
    const QString &markdown, qsizetype collapseThresholdCharacters, qsizetype previewCharacterLimit)
{
    QString preview = collapsedPreviewText(markdown, collapseThresholdCharacters, previewCharacterLimit);
    if (!collapses(markdown, collapseThresholdCharacters) || preview.isEmpty())
        return preview;
    // Fences counted as a split counts them: without overlap, from the start.
    qsizetype fences = 0;
    for (qsizetype at = preview.indexOf("```"_L1); at >= 0; at = preview.indexOf("```"_L1, at + 3))
        ++fences;
    if (fences % 2 == 1)
        preview += "\n```"_L1;
    return preview;
}

} // namespace ChatMarkdownViewRules
