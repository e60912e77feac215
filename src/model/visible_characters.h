#pragma once

#include <QString>
#include <QStringView>

// Lengths of user-visible text in characters as a person sees them (extended grapheme clusters, so
// an accented letter, an emoji sequence or a CR LF pair is one), with a fast path for ASCII text.
namespace VisibleCharacters {

qsizetype count(QStringView text);

// The first n characters of the text (the whole text when it has fewer).
QString prefix(const QString &text, qsizetype n);

// The number of UTF-16 code units that the first n characters of the text take.
qsizetype unitsOfPrefix(QStringView text, qsizetype n);

// Whether a character starts or ends at this UTF-16 position (0 and the length always do).
bool isBoundary(QStringView text, qsizetype position);

} // namespace VisibleCharacters
