#include "viewmodel/chats/notch_pill.h"

#include "model/uuid_text.h"
#include "viewmodel/chats/chat_deck_card_text.h"
#include "viewmodel/chats/chat_deck_filters.h"
#include "viewmodel/chats/chat_deck_item.h"

using namespace Qt::StringLiterals;

namespace NotchPill {

QList<ListedChat> floatingChats(const ChatListing &listing, Section section, bool isDeckOpen)
{
    if (isDeckOpen)
        return {};
    QList<ListedChat> chats;
    for (const ListedChat &chat : listing.chats) {
        if (chat.status == ChatDeckStatus::Done || chat.status == ChatDeckStatus::Interrupted)
            continue;
        if (section == Section::Threads && ChatDeckFilters::isCurrentChat(chat, listing.selection))
            continue;
        chats.append(chat);
    }
    return chats;
}

QString title(const ChatListing &listing, Section section)
{
    switch (section) {
    case Section::Skills:
        return u"Skills"_s;
    case Section::Usage:
        return u"Usage"_s;
    case Section::Settings:
        return u"Settings"_s;
    case Section::Threads:
        break;
    }
    const ChatDeckSelection &shown = listing.selection;
    if (shown.isComposingNewThread)
        return u"New Chat"_s;
    const std::optional<ClaudeThreadSummary> &selected = shown.thread;
    if (!selected)
        return u"Chat"_s;
    const QString trimmed = selected->title.trimmed();
    return trimmed.isEmpty() ? u"Chat"_s : ChatDeckCardText::displayTitle(trimmed);
}

QString glassID(const ChatListing &listing, Section section)
{
    switch (section) {
    case Section::Skills:
        return u"notch:skills"_s;
    case Section::Usage:
        return u"notch:usage"_s;
    case Section::Settings:
        return u"notch:settings"_s;
    case Section::Threads:
        break;
    }
    const ChatDeckSelection &shown = listing.selection;
    if (shown.threadID)
        return ChatDeckItemID::forThread(*shown.threadID);
    if (shown.isComposingNewThread && shown.composingContextID)
        return ChatDeckItemID::forPending(u"pending-"_s + UuidText::text(*shown.composingContextID));
    return u"notch:threads"_s;
}

QString hint(bool isDeckOpen, bool isSidebarDocked, bool isOverlayOpen)
{
    if (isDeckOpen)
        return u"Back to this chat"_s;
    if (isSidebarDocked)
        return u"Recent chats are in the sidebar"_s;
    if (isOverlayOpen)
        return u"Hide recent chats"_s;
    return u"Show recent chats"_s;
}

QString toolTip(bool isDeckOpen, bool isSidebarDocked, bool isOverlayOpen)
{
    const QString shown = hint(isDeckOpen, isSidebarDocked, isOverlayOpen);
    return isDeckOpen ? shown : shown + u". Double-click to see all chats"_s;
}

std::optional<ReasoningEnergyTint> currentRunTint(const ChatListing &listing, Section section)
{
    if (section != Section::Threads)
        return std::nullopt;
    const ChatDeckSelection &shown = listing.selection;
    if (!(shown.threadID || shown.composingContextID) || !listing.shownRun.isWorking)
        return std::nullopt;
    return listing.shownRun.tint.value_or(ReasoningEnergyTint::Blue);
}

double currentRunIntensity(const ChatListing &listing)
{
    constexpr double fallback = 1.8;
    return listing.shownRun.intensity.value_or(fallback);
}

std::optional<QString> contextMenuThreadID(const ChatListing &listing, Section section, bool isDeckOpen)
{
    const ChatDeckSelection &shown = listing.selection;
    if (section != Section::Threads || isDeckOpen || shown.isComposingNewThread)
        return std::nullopt;
    return shown.threadID;
}

double rowWidth(qsizetype count, double diameter, double spacing)
{
    return count > 0 ? double(count) * diameter + double(count - 1) * spacing : 0;
}

} // namespace NotchPill
