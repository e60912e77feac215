#pragma once

#include <QString>

// Text keys and tests that the run timeline, the transcript views and the run helpers share.
namespace TimelineText {

// The key under which two log texts count as the same line: lower-cased, every run of white space
// made one blank, trimmed: MessageText::normalizedComparisonText.
QString timelineDedupKey(QStringView text);

// Whether timelineDedupKey(text) is `key`, deciding most texts without building their key.
bool hasTimelineDedupKey(QStringView text, QStringView key);

// Whether the text reads as the agent thinking aloud ("let me ", "i should ", ...).
bool isReasoningNarrativeText(const QString &text);

} // namespace TimelineText
