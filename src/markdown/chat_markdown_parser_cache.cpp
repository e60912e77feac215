#include "markdown/chat_markdown_parser_cache.h"

#include "markdown/chat_markdown_parser.h"
#include "model/shared_cache.h"

#include <atomic>

namespace ChatMarkdownParserCache {

namespace {

SharedCache<QString, Parsed> &parseCache()
{
    static SharedCache<QString, Parsed> cache(entryLimit, costLimit);
    return cache;
}

std::atomic<qsizetype> parses{ 0 };

} // namespace

Parsed parseChatMarkdownCached(const QString &text)
{
    if (std::optional<Parsed> cached = parseCache().value(text))
        return *cached;
    auto document = std::make_shared<ChatMarkdownDocument>(ChatMarkdownParser::parse(text));
    ChatMarkdownParser::markInlineCodeChips(*document);
    ++parses;
    Parsed parsed = std::move(document);
    parseCache().insert(text, parsed, text.size());
    return parsed;
}

bool hasCachedMarkdown(const QString &text)
{
    return text.isEmpty() || parseCache().contains(text);
}

void warmMarkdown(const QString &text)
{
    if (!hasCachedMarkdown(text))
        parseChatMarkdownCached(text);
}

qsizetype cachedCount()
{
    return parseCache().count();
}

qsizetype parseCount()
{
    return parses.load();
}

} // namespace ChatMarkdownParserCache
