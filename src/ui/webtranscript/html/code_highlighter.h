#pragma once

#include "markdown/code_tokens.h"

#include <QList>
#include <QString>
#include <QStringView>

// The highlighter of fenced code on the transcript page: the tokens of CodeTokens wrapped in spans
// of six token classes ("code-token-comment", "-string", "-keyword", "-function", "-type",
// "-number") that the page's styles colour. Every piece of code text is escaped. Pure functions,
// safe on any thread.
namespace CodeHighlighter {

using CodeTokens::codeSegments;
using CodeTokens::CommentStyle;
using CodeTokens::commentStyle;
using CodeTokens::highlightKeywords;
using CodeTokens::WebCodeSegment;
using CodeTokens::WebCodeSegmentKind;

// The highlighted HTML of one code block; empty for empty code.
QString highlightedCodeHTML(QStringView code, QStringView language);
// The same, appended to `out`; `tokens` is a list to reuse for the code's tokens.
void appendHighlightedCodeHTML(
    QString &out, QStringView code, QStringView language, QList<CodeTokens::CodeToken> &tokens);

} // namespace CodeHighlighter
