#pragma once

#include <QString>
#include <QStringList>

// The agent's running narration ("Let me look at the parser", "I'll update the test") told apart
// from answers, line by line. The whole-text test is TimelineText::isReasoningNarrativeText; the
// local-command test is TranscriptMarkup::isClaudeLocalCommandMarkup. Pure; any thread.
namespace NarrativeText {

// Whether one line is a narration sentence: it opens with "let me ", "i'll ", "the user ", ... (any
// case, plain apostrophe), contains " let me ", or is a "1." line that contains "let me ".
bool isNarrativeLine(const QString &line);

// The narration lines of a text, trimmed, in order: every non-empty line when the whole text reads as
// narration, else the lines that do.
QStringList narrativeLines(const QString &text);

} // namespace NarrativeText
