#include "viewmodel/chats/notch_floating_chat.h"

#include "viewmodel/chats/chat_deck_card_text.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

NotchFloatingChat NotchFloatingChat::of(const ChatDeckItem &item)
{
    return { item.id(), ChatDeckConversation::of(item.source()), item.title(), item.folderTitle(), item.projectPath() };
}

namespace NotchFloatingChatText {

namespace {

// The first grapheme of a text (a letter with its marks, an emoji sequence); empty for none.
QString firstGrapheme(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.first(end > 0 ? end : 1);
}

} // namespace

QString displayTitle(const QString &title)
{
    return ChatDeckCardText::displayTitle(title);
}

QString monogram(const QString &folderTitle, const QString &displayTitle)
{
    QString first = firstGrapheme(folderTitle.trimmed());
    if (first.isEmpty())
        first = firstGrapheme(displayTitle);
    return first.isEmpty() ? u"?"_s : first.toUpper();
}

QString accessibleLabel(const QString &displayTitle, ChatDeckStatus status)
{
    return displayTitle + u", "_s + chatDeckStatusTitle(status);
}

double previewHeight(double current, double contentExtent)
{
    const double next = std::clamp(std::ceil(contentExtent - 40), 184.0, 360.0);
    return std::abs(next - current) > 1 ? next : current;
}

} // namespace NotchFloatingChatText
