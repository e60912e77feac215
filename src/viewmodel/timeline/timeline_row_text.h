#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The words and pictures of a timeline row's text: the symbol a step is drawn with, the present
// tense of the newest row of a live run, and the application a computer-use step names ("Clicked in
// Files"). "Trimmed" removes white space and line breaks at both ends; tests compare the lower-cased
// text. Pure; any thread.
namespace TimelineRowText {

// The symbol for a step by its first words: "terminal", "book.closed", "magnifyingglass", "map",
// "pencil", "checkmark.seal", "text.alignleft" or "exclamationmark.triangle"; nothing for other text.
std::optional<QString> timelineIconName(QStringView text);

// The symbol that draws a row in red.
inline constexpr QStringView warningSymbol = u"exclamationmark.triangle";

// The text a row shows: on the newest row of a live run "Looked at x" reads "Looking at x" and
// "Looked" reads "Looking"; any other text, or any other row, is returned as it is.
QString timelineDisplayText(const QString &text, bool isNewestRowOfLiveRun);

// The application a step names: after "Clicked in ", "Looked at ", "Opened " and the like, or after
// the last " in " of "Set to ...", "Pressed ...", "Scrolled ...", "Performed ..."; else the trailing
// clause. Nothing for blank text or an empty name.
std::optional<QString> actionApplicationName(const QString &text);

// The application a sentence names in its trailing clause: the text after its last " in " (else
// after its last " for "), cut at the first separator that occurs, in the order " to ", " using ",
// " with ", ".", ",", ";", " and ", " then ", " where ".
std::optional<QString> trailingClauseApplicationName(const QString &text);

} // namespace TimelineRowText
