#pragma once

#include "runs/text_normalizers.h"

#include <QString>

// Text keys and tests that the run timeline, the transcript views and the run helpers share.
namespace TimelineText {

// The key under which two log texts count as the same line: lower-cased, every run of white space
// made one blank, trimmed.
inline QString timelineDedupKey(const QString &text)
{
    return TextNormalizers::normalizedComparisonText(text);
}

// Whether the text reads as the agent thinking aloud ("let me ", "i should ", ...).
bool isReasoningNarrativeText(const QString &text);

} // namespace TimelineText
