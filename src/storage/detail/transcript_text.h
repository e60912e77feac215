#pragma once

#include <QString>

#include <optional>

// Small text rules of the transcript readers; the general ones (characters, white space, lines)
// are VisibleCharacters and PlainText.
namespace TranscriptText {

// The form in which the thread list shows a message: trimmed, without U+FFFC, at most 800
// characters.
QString previewForm(const QString &text);

// The trimmed text between the first `open` and the first `close` that begins after it; absent
// when either is missing or nothing but white space stands between them.
std::optional<QString> trimmedTextBetween(const QString &text, QStringView open, QStringView close);

} // namespace TranscriptText
