#pragma once

#include <QString>
#include <QStringList>

// How the skill file readers cut a text into lines.
namespace SkillTextLines {

// At line feeds, empty lines kept. A carriage return before a line feed belongs to the line break,
// so files written with CR LF read like the same files with LF.
QStringList atLineFeeds(const QString &text);

// At every line break (LF, VT, FF, CR, NEL, U+2028, U+2029; CR LF counts once), empty lines dropped.
QStringList atLineBreaks(const QString &text);

} // namespace SkillTextLines
