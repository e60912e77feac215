#pragma once

#include <QString>

#include <optional>

// Small text rules shared by the transcript readers. Characters are counted as a person sees them
// (grapheme clusters), and "white space" in a collapsing rule means what the regular expression \s
// matches: tab, line feed, form feed, carriage return and the Unicode separators.
namespace TranscriptText {

// Every run of white space replaced by one blank (not trimmed).
QString collapseWhitespace(QStringView text);

// The first count characters of the text (all of it when shorter).
QString leftCharacters(const QString &text, qsizetype count);

// The form in which the thread list shows a message: trimmed, without U+FFFC, at most 800
// characters.
QString previewForm(const QString &text);

// The trimmed text between the first `open` and the first `close` that begins after it; absent
// when either is missing or nothing but white space stands between them.
std::optional<QString> trimmedTextBetween(const QString &text, QStringView open, QStringView close);

} // namespace TranscriptText
