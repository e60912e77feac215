#include "viewmodel/chats/chat_deck_card_text.h"

#include "markdown/chat_markdown_parser.h"
#include "model/display_text.h"

using namespace Qt::StringLiterals;

namespace ChatDeckCardText {

QString displayTitle(const QString &title)
{
    const QString capitalized = DisplayText::capitalizingFirstLetter(title);
    if (capitalized.isEmpty())
        return capitalized;
    // The first character once more, in its full upper-case form (a leading digit or mark stays).
    const qsizetype firstLength = capitalized.at(0).isHighSurrogate() && capitalized.size() > 1 ? 2 : 1;
    return capitalized.first(firstLength).toUpper() + capitalized.sliced(firstLength);
}

QString previewText(const QString &latestMessagePreview)
{
    // Answers are markdown: the card reads their words, not their marks.
    const QString plain = ChatMarkdownParser::plainText(latestMessagePreview).trimmed();
    return plain.isEmpty() ? draftPlaceholder.toString() : plain;
}

QString accessibleLabel(const QString &displayTitle, const QString &folderTitle, ChatDeckStatus status)
{
    return displayTitle + u", "_s + folderTitle + u", "_s + chatDeckStatusTitle(status);
}

QList<AIProvider> distinctProviders(const QList<AIProvider> &providers)
{
    QList<AIProvider> distinct;
    for (AIProvider provider : providers) {
        if (!distinct.contains(provider))
            distinct.append(provider);
    }
    return distinct;
}

QString providersLabel(const QList<AIProvider> &providers)
{
    QStringList names;
    for (AIProvider provider : distinctProviders(providers))
        names.append(providerDisplayName(provider));
    return u"Models used: "_s + names.join(u", "_s);
}

QStringList peekPaths(const QStringList &latestImagePaths)
{
    return latestImagePaths.size() <= 2 ? latestImagePaths : latestImagePaths.last(2);
}

QString emptyStateText(bool isRefreshing, const QString &searchQuery, const QString &hiddenThreadsNote)
{
    if (isRefreshing)
        return u"Loading chats…"_s;
    if (!searchQuery.isEmpty())
        return u"No chats match “"_s + searchQuery + u"”."_s;
    if (!hiddenThreadsNote.isEmpty())
        return hiddenThreadsNote;
    return u"No chats yet — start one above."_s;
}

} // namespace ChatDeckCardText
