#include "markdown/code_tokens.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

using namespace Qt::StringLiterals;

namespace CodeTokens {

namespace {

// The code as a list of characters. Two forms with the same interface: in ASCII text without CR LF
// every code unit is one character; any other text is split into grapheme clusters.
class AsciiCharacters
{
public:
    explicit AsciiCharacters(QStringView text)
        : m_text(text)
    { }
    static bool suits(QStringView text)
    {
        // One branch-free sweep for the common case; CR is looked at again only when there is one.
        bool unusual = false;
        for (const QChar c : text)
            unusual |= c.unicode() >= 0x80 || c.unicode() == u'\r';
        if (!unusual)
            return true;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].unicode() >= 0x80 || (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
                return false;
        }
        return true;
    }
    qsizetype size() const { return m_text.size(); }
    char16_t unit(qsizetype k) const { return k < m_text.size() ? m_text[k].unicode() : 0; }
    bool is(qsizetype k, char16_t c) const { return unit(k) == c; }
    char32_t firstScalar(qsizetype k) const { return m_text[k].unicode(); }
    bool isNewline(qsizetype k) const { return m_text[k] == u'\n'; }
    QStringView slice(qsizetype from, qsizetype to) const { return m_text.mid(from, to - from); }

private:
    QStringView m_text;
};

class ClusterCharacters
{
public:
    explicit ClusterCharacters(QStringView text)
        : m_text(text)
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
        m_starts.append(0);
        for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary())
            m_starts.append(next);
    }

    qsizetype size() const { return m_starts.size() - 1; }

    // The code unit of character k when the character is that one unit; 0 when it is longer or k is
    // past the end.
    char16_t unit(qsizetype k) const
    {
        if (k >= size())
            return 0;
        return m_starts[k + 1] - m_starts[k] == 1 ? m_text[m_starts[k]].unicode() : 0;
    }
    bool is(qsizetype k, char16_t c) const { return unit(k) == c; }

    char32_t firstScalar(qsizetype k) const
    {
        const qsizetype at = m_starts[k];
        const QChar c = m_text[at];
        if (c.isHighSurrogate() && at + 1 < m_text.size() && m_text[at + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(c, m_text[at + 1]);
        return c.unicode();
    }

    // LF, or CR LF: a line feed is always the last code unit of its character.
    bool isNewline(qsizetype k) const { return m_text[m_starts[k + 1] - 1] == u'\n'; }

    QStringView slice(qsizetype from, qsizetype to) const
    {
        return m_text.mid(m_starts[from], m_starts[to] - m_starts[from]);
    }

private:
    QStringView m_text;
    QList<qsizetype> m_starts; // size() + 1 positions
};

// Calls f with the characters of the code in the form that suits it.
template <typename F> auto withCharacters(QStringView code, F f)
{
    if (AsciiCharacters::suits(code))
        return f(AsciiCharacters(code));
    return f(ClusterCharacters(code));
}

struct Run {
    WebCodeSegmentKind kind;
    qsizetype from; // characters
    qsizetype to;
};

// Hands runs on to `emit` with neighbours of the same kind joined (two strings or two comments
// written one after the other are one run).
template <typename Emit> class RunJoiner
{
public:
    explicit RunJoiner(Emit &emit)
        : m_emit(emit)
    { }
    void add(WebCodeSegmentKind kind, qsizetype from, qsizetype to)
    {
        if (to <= from)
            return;
        if (m_pending && m_pending->kind == kind) {
            m_pending->to = to;
            return;
        }
        finish();
        m_pending = Run{ kind, from, to };
    }
    void finish()
    {
        if (m_pending)
            m_emit(*m_pending);
        m_pending.reset();
    }

private:
    Emit &m_emit;
    std::optional<Run> m_pending;
};

template <typename Characters> inline bool isQuote(const Characters &chars, qsizetype k)
{
    return chars.is(k, u'"') || chars.is(k, u'\'') || chars.is(k, u'`');
}

// Calls `emit(run)` for each run of the code, in order.
template <typename Characters, typename Emit>
void forEachRun(const Characters &chars, const CommentStyle &style, Emit emit)
{
    const qsizetype n = chars.size();
    const auto blockStarts
        = [&](qsizetype k) { return style.slashStarBlocks && chars.is(k, u'/') && chars.is(k + 1, u'*'); };
    const auto slashStarts
        = [&](qsizetype k) { return style.slashLines && chars.is(k, u'/') && chars.is(k + 1, u'/'); };
    const auto hashStarts = [&](qsizetype k) { return style.hashLines && chars.is(k, u'#'); };
    // The end of a line comment whose text starts at k: just after the next newline, or the end.
    const auto lineEnd = [&](qsizetype k) {
        while (k < n && !chars.isNewline(k))
            ++k;
        return k < n ? k + 1 : n;
    };

    RunJoiner<Emit> runs(emit);
    qsizetype i = 0;
    while (i < n) {
        qsizetype end;
        WebCodeSegmentKind kind = WebCodeSegmentKind::Comment;
        if (blockStarts(i)) {
            end = i + 2;
            while (end < n && !(chars.is(end, u'*') && chars.is(end + 1, u'/')))
                ++end;
            end = end < n ? end + 2 : n;
        } else if (slashStarts(i)) {
            end = lineEnd(i + 2);
        } else if (hashStarts(i)) {
            end = lineEnd(i + 1);
        } else if (isQuote(chars, i)) {
            kind = WebCodeSegmentKind::String;
            const char16_t quote = chars.unit(i);
            end = i + 1;
            while (end < n) {
                if (chars.is(end, u'\\')) {
                    end = std::min(end + 2, n);
                } else if (chars.is(end, quote)) {
                    ++end;
                    break;
                } else {
                    ++end;
                }
            }
        } else {
            kind = WebCodeSegmentKind::Plain;
            end = i + 1;
            while (end < n && !blockStarts(end) && !slashStarts(end) && !hashStarts(end) && !isQuote(chars, end))
                ++end;
        }
        runs.add(kind, i, end);
        i = end;
    }
    runs.finish();
}

// A keyword list, lower-cased and grouped by first letter; words compare ignoring case.
class KeywordSet
{
public:
    KeywordSet(std::initializer_list<QLatin1StringView> words)
    {
        for (const QLatin1StringView word : words) {
            m_written.append(QString(word));
            const QString lower = QString(word).toLower();
            m_byFirstLetter[lower.front().unicode() - u'a'].append(lower);
        }
    }
    bool contains(QStringView word) const
    {
        // Keywords are short ASCII words; a longer or non-ASCII word is lower-cased in full, since a
        // few letters outside ASCII lower-case into it (the Kelvin sign into "k").
        char16_t lower[16];
        if (word.size() > qsizetype(std::size(lower)))
            return false;
        for (qsizetype i = 0; i < word.size(); ++i) {
            char16_t c = word[i].unicode();
            if (c >= 0x80)
                return containsLower(word.toString().toLower());
            lower[i] = c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
        }
        return containsLower(QStringView(lower, word.size()));
    }
    const QStringList &written() const { return m_written; }

private:
    bool containsLower(QStringView lower) const
    {
        if (lower.isEmpty() || lower.front() < u'a' || lower.front() > u'z')
            return false;
        const QStringList &bucket = m_byFirstLetter[lower.front().unicode() - u'a'];
        return std::ranges::any_of(bucket, [&](const QString &keyword) {
            return keyword.size() == lower.size() && std::equal(lower.begin(), lower.end(), keyword.begin());
        });
    }

    QStringList m_written;
    std::array<QStringList, 26> m_byFirstLetter;
};

bool isAnyOf(QStringView language, std::initializer_list<QLatin1StringView> names)
{
    // Case folding maps each code unit to one, so only names of the same length can match.
    return std::ranges::any_of(names, [&](QLatin1StringView name) {
        return language.size() == name.size() && language.compare(name, Qt::CaseInsensitive) == 0;
    });
}

const KeywordSet &keywordSet(QStringView language)
{
    static const KeywordSet swift{ "actor"_L1, "as"_L1, "associatedtype"_L1, "await"_L1, "break"_L1, "case"_L1,
        "catch"_L1, "class"_L1, "continue"_L1, "default"_L1, "defer"_L1, "do"_L1, "else"_L1, "enum"_L1, "extension"_L1,
        "false"_L1, "for"_L1, "func"_L1, "guard"_L1, "if"_L1, "import"_L1, "in"_L1, "init"_L1, "inout"_L1,
        "internal"_L1, "is"_L1, "let"_L1, "nil"_L1, "open"_L1, "private"_L1, "protocol"_L1, "public"_L1, "repeat"_L1,
        "return"_L1, "rethrows"_L1, "self"_L1, "static"_L1, "struct"_L1, "subscript"_L1, "super"_L1, "switch"_L1,
        "throw"_L1, "throws"_L1, "true"_L1, "try"_L1, "var"_L1, "where"_L1, "while"_L1 };
    static const KeywordSet script{ "async"_L1, "await"_L1, "break"_L1, "case"_L1, "catch"_L1, "class"_L1, "const"_L1,
        "continue"_L1, "default"_L1, "delete"_L1, "do"_L1, "else"_L1, "export"_L1, "extends"_L1, "false"_L1,
        "finally"_L1, "for"_L1, "from"_L1, "function"_L1, "if"_L1, "import"_L1, "in"_L1, "instanceof"_L1,
        "interface"_L1, "let"_L1, "new"_L1, "null"_L1, "return"_L1, "static"_L1, "super"_L1, "switch"_L1, "this"_L1,
        "throw"_L1, "true"_L1, "try"_L1, "typeof"_L1, "undefined"_L1, "var"_L1, "void"_L1, "while"_L1, "yield"_L1 };
    static const KeywordSet python{ "and"_L1, "as"_L1, "assert"_L1, "async"_L1, "await"_L1, "break"_L1, "class"_L1,
        "continue"_L1, "def"_L1, "del"_L1, "elif"_L1, "else"_L1, "except"_L1, "False"_L1, "finally"_L1, "for"_L1,
        "from"_L1, "if"_L1, "import"_L1, "in"_L1, "is"_L1, "lambda"_L1, "None"_L1, "nonlocal"_L1, "not"_L1, "or"_L1,
        "pass"_L1, "raise"_L1, "return"_L1, "True"_L1, "try"_L1, "while"_L1, "with"_L1, "yield"_L1 };
    static const KeywordSet shell{ "case"_L1, "do"_L1, "done"_L1, "elif"_L1, "else"_L1, "esac"_L1, "fi"_L1, "for"_L1,
        "function"_L1, "if"_L1, "in"_L1, "local"_L1, "return"_L1, "then"_L1, "until"_L1, "while"_L1 };
    static const KeywordSet go{ "break"_L1, "case"_L1, "chan"_L1, "const"_L1, "continue"_L1, "default"_L1, "defer"_L1,
        "else"_L1, "fallthrough"_L1, "for"_L1, "func"_L1, "go"_L1, "goto"_L1, "if"_L1, "import"_L1, "interface"_L1,
        "map"_L1, "package"_L1, "range"_L1, "return"_L1, "select"_L1, "struct"_L1, "switch"_L1, "type"_L1, "var"_L1 };
    static const KeywordSet rust{ "as"_L1, "async"_L1, "await"_L1, "break"_L1, "const"_L1, "continue"_L1, "crate"_L1,
        "else"_L1, "enum"_L1, "extern"_L1, "false"_L1, "fn"_L1, "for"_L1, "if"_L1, "impl"_L1, "in"_L1, "let"_L1,
        "loop"_L1, "match"_L1, "mod"_L1, "move"_L1, "mut"_L1, "pub"_L1, "ref"_L1, "return"_L1, "self"_L1, "Self"_L1,
        "static"_L1, "struct"_L1, "trait"_L1, "true"_L1, "type"_L1, "unsafe"_L1, "use"_L1, "where"_L1, "while"_L1 };
    static const KeywordSet generic{ "break"_L1, "case"_L1, "catch"_L1, "class"_L1, "const"_L1, "continue"_L1,
        "default"_L1, "do"_L1, "else"_L1, "enum"_L1, "false"_L1, "for"_L1, "func"_L1, "function"_L1, "if"_L1,
        "import"_L1, "in"_L1, "interface"_L1, "let"_L1, "new"_L1, "nil"_L1, "null"_L1, "private"_L1, "protected"_L1,
        "public"_L1, "return"_L1, "static"_L1, "struct"_L1, "switch"_L1, "throw"_L1, "true"_L1, "try"_L1, "type"_L1,
        "var"_L1, "while"_L1 };
    if (isAnyOf(language, { "swift"_L1 }))
        return swift;
    if (isAnyOf(language, { "javascript"_L1, "js"_L1, "typescript"_L1, "ts"_L1, "tsx"_L1, "jsx"_L1 }))
        return script;
    if (isAnyOf(language, { "python"_L1, "py"_L1 }))
        return python;
    if (isAnyOf(language, { "bash"_L1, "sh"_L1, "zsh"_L1, "shell"_L1 }))
        return shell;
    if (isAnyOf(language, { "go"_L1 }))
        return go;
    if (isAnyOf(language, { "rust"_L1, "rs"_L1 }))
        return rust;
    return generic;
}

inline bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Letters and digits as the platform's character sets have them: letters with their marks,
// numbers of every script.
inline bool isLetter(char32_t c)
{
    if (c < 0x80)
        return ((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
    return QChar::isLetter(c) || QChar::isMark(c);
}

inline bool isAlphanumeric(char32_t c)
{
    if (c < 0x80)
        return isLetter(c) || isAsciiDigit(c);
    return isLetter(c) || QChar::isNumber(c);
}

// The end of the numeric literal that starts with the digit at `start`, within [start, limit).
template <typename Characters> qsizetype numberLiteralEnd(const Characters &chars, qsizetype start, qsizetype limit)
{
    const auto unitAt = [&](qsizetype k) -> char16_t { return k < limit ? chars.unit(k) : 0; };
    const auto digitOrUnderscore = [](char16_t c) { return isAsciiDigit(c) || c == u'_'; };
    const auto skip = [&](qsizetype k, auto predicate) {
        while (predicate(unitAt(k)))
            ++k;
        return k;
    };
    if (unitAt(start) == u'0' && (unitAt(start + 1) == u'x' || unitAt(start + 1) == u'X'))
        return skip(start + 2, [](char16_t c) { return isHexDigit(c) || c == u'_'; });
    if (unitAt(start) == u'0' && (unitAt(start + 1) == u'b' || unitAt(start + 1) == u'B'))
        return skip(start + 2, [](char16_t c) { return c == u'0' || c == u'1' || c == u'_'; });
    qsizetype k = skip(start, digitOrUnderscore);
    if (unitAt(k) == u'.' && isAsciiDigit(unitAt(k + 1)))
        k = skip(k + 1, digitOrUnderscore);
    if (unitAt(k) == u'e' || unitAt(k) == u'E') {
        qsizetype exponent = k + 1;
        if (unitAt(exponent) == u'+' || unitAt(exponent) == u'-')
            ++exponent;
        if (digitOrUnderscore(unitAt(exponent)))
            k = skip(exponent, digitOrUnderscore);
    }
    return k;
}

// Whether a token that numberLiteralEnd delimited is a number literal: 0x or 0b (lower case) with
// at least one digit, or a decimal with optional fraction and exponent.
bool isNumberLiteral(QStringView token)
{
    const auto allOf = [](QStringView rest, auto predicate) {
        return !rest.isEmpty() && std::ranges::all_of(rest, [&](QChar c) { return predicate(c.unicode()); });
    };
    if (token.startsWith("0x"_L1))
        return allOf(token.sliced(2), [](char16_t c) { return isHexDigit(c) || c == u'_'; });
    if (token.startsWith("0b"_L1))
        return allOf(token.sliced(2), [](char16_t c) { return c == u'0' || c == u'1' || c == u'_'; });
    qsizetype k = 0;
    const auto digits = [&] {
        while (k < token.size() && (isAsciiDigit(token[k].unicode()) || token[k] == u'_'))
            ++k;
    };
    if (token.isEmpty() || !isAsciiDigit(token[0].unicode()))
        return false;
    digits();
    if (k < token.size() && token[k] == u'.') {
        const qsizetype before = ++k;
        digits();
        if (k == before)
            return false;
    }
    if (k < token.size() && (token[k] == u'e' || token[k] == u'E')) {
        ++k;
        if (k < token.size() && (token[k] == u'+' || token[k] == u'-'))
            ++k;
        const qsizetype before = k;
        digits();
        if (k == before)
            return false;
    }
    return k == token.size();
}

// The tokens of a plain run, characters [from, to).
template <typename Characters>
void appendPlainTokens(QList<CodeToken> &out, QStringView code, const Characters &chars, qsizetype from, qsizetype to,
    const KeywordSet &keywords)
{
    const auto span = [&](CodeTokenKind kind, qsizetype start, qsizetype end) {
        const QStringView text = chars.slice(start, end);
        out.append({ kind, text.data() - code.data(), text.size() });
    };
    qsizetype k = from;
    while (k < to) {
        if (isAsciiDigit(chars.unit(k))) {
            const qsizetype end = numberLiteralEnd(chars, k, to);
            if (isNumberLiteral(chars.slice(k, end)))
                span(CodeTokenKind::Number, k, end);
            k = end;
            continue;
        }
        if (chars.is(k, u'_') || isLetter(chars.firstScalar(k))) {
            qsizetype end = k + 1;
            while (end < to && (chars.is(end, u'_') || isAlphanumeric(chars.firstScalar(end))))
                ++end;
            const QStringView word = chars.slice(k, end);
            if (keywords.contains(word)) {
                span(CodeTokenKind::Keyword, k, end);
            } else {
                qsizetype next = end;
                while (next < to && QChar::isSpace(chars.firstScalar(next)))
                    ++next;
                if (next < to && chars.is(next, u'('))
                    span(CodeTokenKind::Function, k, end);
                else if (word.front() >= u'A' && word.front() <= u'Z')
                    span(CodeTokenKind::Type, k, end);
            }
            k = end;
            continue;
        }
        ++k;
    }
}

} // namespace

CommentStyle commentStyle(QStringView language)
{
    if (isAnyOf(language, { "json"_L1 }))
        return {};
    if (isAnyOf(language,
            { "python"_L1, "py"_L1, "yaml"_L1, "yml"_L1, "toml"_L1, "sh"_L1, "bash"_L1, "zsh"_L1, "shell"_L1, "ruby"_L1,
                "rb"_L1, "makefile"_L1 }))
        return { .hashLines = true };
    return { .slashLines = true, .slashStarBlocks = true };
}

QList<QStringView> highlightKeywords(QStringView language)
{
    const QStringList &words = keywordSet(language).written();
    return { words.begin(), words.end() };
}

QList<WebCodeSegment> codeSegments(QStringView code, QStringView language)
{
    return withCharacters(code, [&](const auto &chars) {
        QList<WebCodeSegment> segments;
        forEachRun(chars, commentStyle(language), [&](const Run &run) {
            segments.append({ run.kind, chars.slice(run.from, run.to).toString() });
        });
        return segments;
    });
}

QList<CodeToken> codeTokens(QStringView code, QStringView language)
{
    QList<CodeToken> tokens;
    appendCodeTokens(tokens, code, language);
    return tokens;
}

void appendCodeTokens(QList<CodeToken> &tokens, QStringView code, QStringView language)
{
    if (code.isEmpty())
        return;
    const KeywordSet &keywords = keywordSet(language);
    withCharacters(code, [&](const auto &chars) {
        forEachRun(chars, commentStyle(language), [&](const Run &run) {
            const QStringView text = chars.slice(run.from, run.to);
            switch (run.kind) {
            case WebCodeSegmentKind::Comment:
                tokens.append({ CodeTokenKind::Comment, text.data() - code.data(), text.size() });
                break;
            case WebCodeSegmentKind::String:
                tokens.append({ CodeTokenKind::String, text.data() - code.data(), text.size() });
                break;
            case WebCodeSegmentKind::Plain:
                appendPlainTokens(tokens, code, chars, run.from, run.to, keywords);
                break;
            }
        });
    });
}

} // namespace CodeTokens
