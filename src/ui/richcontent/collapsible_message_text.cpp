#include "ui/richcontent/collapsible_message_text.h"

#include "ui/richcontent/chat_markdown_view_rules.h"

bool CollapsibleMessageText::collapses(const QString &markdown, int collapseThresholdCharacters) const
{
    return ChatMarkdownViewRules::collapses(markdown, collapseThresholdCharacters);
}

bool CollapsibleMessageText::usesLightweightPreview(const QString &markdown, int lightweightThresholdCharacters) const
{
    return markdown.size() >= lightweightThresholdCharacters;
}

QString CollapsibleMessageText::previewText(
    const QString &markdown, int collapseThresholdCharacters, int previewCharacterLimit) const
{
    return ChatMarkdownViewRules::collapsedPreviewText(markdown, collapseThresholdCharacters, previewCharacterLimit);
}

QString CollapsibleMessageText::previewMarkdown(
    const QString &markdown, int collapseThresholdCharacters, int previewCharacterLimit) const
{
    return ChatMarkdownViewRules::collapsedPreviewMarkdown(
        markdown, collapseThresholdCharacters, previewCharacterLimit);
}
