#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The highlighter of fenced code on the transcript page: comments, strings, keywords, function
// names, type names and numbers wrapped in spans of six token classes ("code-token-comment",
// "-string", "-keyword", "-function", "-type", "-number") that the page's styles colour. Every piece
// of code text is escaped. Positions are characters as a person sees them (grapheme clusters).
// Pure functions, safe on any thread.
namespace CodeHighlighter {

enum class WebCodeSegmentKind { Plain, Comment, String };

// One run of code; a segment list never holds two neighbours of the same kind.
struct WebCodeSegment {
    WebCodeSegmentKind kind = WebCodeSegmentKind::Plain;
    QString text;
    bool operator==(const WebCodeSegment &) const = default;
};

struct CommentStyle {
    bool slashLines = false; // "//" to the end of the line
    bool hashLines = false; // "#" to the end of the line
    bool slashStarBlocks = false; // "/*" to "*/"
    bool operator==(const CommentStyle &) const = default;
};

// The comment style of a language (the class string of its fence, any case).
CommentStyle commentStyle(QStringView language);

// The keyword list of a language, as written (compared with words ignoring case).
QList<QStringView> highlightKeywords(QStringView language);

// The code split into comments, strings (quoted by '"', "'" or a backtick, backslash escapes, may
// span lines, an unclosed one runs to the end) and plain runs.
QList<WebCodeSegment> codeSegments(QStringView code, QStringView language);

// The highlighted HTML of one code block; empty for empty code.
QString highlightedCodeHTML(QStringView code, QStringView language);

} // namespace CodeHighlighter
