#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The tokenizer behind the highlighting of fenced code, shared by the transcript page and the
// native views: comments, strings, keywords, function names, type names and numbers. Positions
// count characters as a person sees them (grapheme clusters) while scanning; the tokens it gives
// are ranges of UTF-16 code units of the code. Pure functions, safe on any thread.
namespace CodeTokens {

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

enum class CodeTokenKind { Comment, String, Keyword, Function, Type, Number };

// One highlighted range of the code; the text between tokens is plain.
struct CodeToken {
    CodeTokenKind kind = CodeTokenKind::Comment;
    qsizetype start = 0; // UTF-16 code units
    qsizetype length = 0;
    bool operator==(const CodeToken &) const = default;
};

// The highlighted ranges of the code, in order and without overlap: every comment and string
// segment, and in plain runs the number literals, keywords, names followed by "(" (functions) and
// other names that start with a capital A to Z (types).
QList<CodeToken> codeTokens(QStringView code, QStringView language);
// The same, appended to `tokens` (a caller converting many blocks reuses one list).
void appendCodeTokens(QList<CodeToken> &tokens, QStringView code, QStringView language);

} // namespace CodeTokens
