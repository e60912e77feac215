#pragma once

#include <QString>

// The rules of the chat markdown views, as plain functions: which text a view draws, when a text is
// drawn plain first, and how a long message collapses to a preview. Lengths are UTF-16 code units
// (QString::size(), which costs nothing).
namespace ChatMarkdownViewRules {

// The text a view draws: the markdown as given when images are shown, else with every image
// replaced by its "[Image: name]" placeholder.
QString effectiveMarkdown(const QString &markdown, bool showImagesEnabled);

// Whether an uncached text is drawn plain first and rich once parsed: markdown and deferral on, a
// text that is not empty and not cached, and either more than 419 units, or 180 to 419 units with a
// code fence, a link, a bullet or numbered list or a table marker.
bool shouldDeferRichText(const QString &effective, bool markdownEnabled, bool allowsDeferredRendering, bool isCached);

// The identity of a view's preparation: a new text or setting starts it again.
QString renderTaskID(const QString &effective, bool markdownEnabled, bool showImagesEnabled);

// The collapsible message: whether a message of this text collapses into a preview card.
bool collapses(const QString &markdown, qsizetype collapseThresholdCharacters);

// The preview of a collapsed message: its first `previewCharacterLimit` characters (grapheme
// clusters), trimmed; the whole text when it does not collapse.
QString collapsedPreviewText(
    const QString &markdown, qsizetype collapseThresholdCharacters, qsizetype previewCharacterLimit);

// The same, with a code block the cut left open closed by a line feed and one more fence.
QString collapsedPreviewMarkdown(
    const QString &markdown, qsizetype collapseThresholdCharacters, qsizetype previewCharacterLimit);

} // namespace ChatMarkdownViewRules
