#pragma once

#include <QString>

#include <optional>

// Small text and path normalisers shared around threads and runs.
namespace TextNormalizers {

// Every run of white space becomes one blank; the result is trimmed.
QString collapsedWhitespace(const QString &text);
// An absolute path with dot segments resolved and no trailing separator; empty stays empty.
QString standardizedDirectoryPath(const QString &path);
// A plan file path as an agent wrote it: quotes and backticks around it dropped, a file:// URL
// turned into its path.
QString normalizedPlanFilePath(const QString &text);
// The title of a new thread before the agent names it: its provisional title (the first five
// words), "New Thread" when the text has none.
QString provisionalThreadTitle(const QString &text);

} // namespace TextNormalizers
