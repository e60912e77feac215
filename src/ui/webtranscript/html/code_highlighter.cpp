#include "ui/webtranscript/html/code_highlighter.h"

#include "ui/webtranscript/html/html_escaping.h"

using namespace Qt::StringLiterals;

namespace CodeHighlighter {

namespace {

// The opening tag of a token's span.
QStringView openingTag(CodeTokens::CodeTokenKind kind)
{
    switch (kind) {
    case CodeTokens::CodeTokenKind::Comment:
        return u"<span class=\"code-token-comment\">";
    case CodeTokens::CodeTokenKind::String:
        return u"<span class=\"code-token-string\">";
    case CodeTokens::CodeTokenKind::Keyword:
        return u"<span class=\"code-token-keyword\">";
    case CodeTokens::CodeTokenKind::Function:
        return u"<span class=\"code-token-function\">";
    case CodeTokens::CodeTokenKind::Type:
        return u"<span class=\"code-token-type\">";
    case CodeTokens::CodeTokenKind::Number:
        return u"<span class=\"code-token-number\">";
    }
    return u"<span>";
}

} // namespace

QString highlightedCodeHTML(QStringView code, QStringView language)
{
    QString out;
    if (!code.isEmpty())
        out.reserve(code.size() * 2);
    QList<CodeTokens::CodeToken> tokens;
    appendHighlightedCodeHTML(out, code, language, tokens);
    return out;
}

void appendHighlightedCodeHTML(
    QString &out, QStringView code, QStringView language, QList<CodeTokens::CodeToken> &tokens)
{
    if (code.isEmpty())
        return;
    tokens.resize(0); // keeps the list's capacity
    CodeTokens::appendCodeTokens(tokens, code, language);
    qsizetype written = 0;
    for (const CodeTokens::CodeToken &token : std::as_const(tokens)) {
        HtmlEscaping::appendEscapedHTML(out, code.mid(written, token.start - written));
        MarkdownInlineScan::appendUnits(out, openingTag(token.kind));
        HtmlEscaping::appendEscapedHTML(out, code.mid(token.start, token.length));
        MarkdownInlineScan::appendUnits(out, u"</span>");
        written = token.start + token.length;
    }
    HtmlEscaping::appendEscapedHTML(out, code.sliced(written));
}

} // namespace CodeHighlighter
