#include "viewmodel/chats/notch_pill.h"

#include "model/uuid_text.h"
#include "viewmodel/chats/chat_deck_card_text.h"
#include "viewmodel/chats/chat_deck_filters.h"
#include "viewmodel/chats/chat_deck_item.h"
#include "viewmodel/chats/notch_chat_window.h"

using namespace Qt::StringLiterals;

namespace NotchPill {

QList<ChatDeckItem> floatingChats(
    const NotchChatWindow &window, Section section, bool isDeckOpen, ChatDeckItemMemo &memo)
{
    if (isDeckOpen)
        return {};
    QList<ChatDeckItem> items = ChatDeckItems::buildFloatingChatItems(window, memo);
    if (section == Section::Threads) {
        const ChatDeckSelection shown = window.selection();
        items.removeIf([&](const ChatDeckItem &item) {
            return ChatDeckFilters::isCurrentChatDeckSource(item.source(), window, shown);
        });
    }
    return items;
}

QString title(const NotchChatWindow &window, Section section)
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
    const ChatDeckSelection shown = window.selection();
    if (shown.isComposingNewThread)
        return u"New Chat"_s;
    const std::optional<ClaudeThreadSummary> &selected = shown.thread;
    if (!selected)
        return u"Chat"_s;
    const QString trimmed = selected->title.trimmed();
    return trimmed.isEmpty() ? u"Chat"_s : ChatDeckCardText::displayTitle(trimmed);
}

QString glassID(const NotchChatWindow &window, Section section)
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
    const ChatDeckSelection shown = window.selection();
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

std::optional<ReasoningEnergyTint> currentRunTint(const NotchChatWindow &window, Section section)
{
    if (section != Section::Threads)
        return std::nullopt;
    const ChatDeckSelection shown = window.selection();
    if (const std::optional<QString> &selected = shown.threadID) {
        if (!window.isThreadBusy(*selected))
            return std::nullopt;
        return window.runActivityForThread(*selected).value_or(ReasoningEnergyTint::Blue);
    }
    const std::optional<QUuid> &context = shown.composingContextID;
    if (!context || !window.hasPendingRunForComposingContext(*context))
        return std::nullopt;
    return window.runActivityForComposingContext(*context).value_or(ReasoningEnergyTint::Blue);
}

double currentRunIntensity(const NotchChatWindow &window)
{
    constexpr double fallback = 1.8;
    const ChatDeckSelection shown = window.selection();
    if (shown.threadID)
        return window.runActivityIntensityForThread(*shown.threadID).value_or(fallback);
    if (shown.composingContextID)
        return window.runActivityIntensityForComposingContext(*shown.composingContextID).value_or(fallback);
    return fallback;
}

std::optional<QString> contextMenuThreadID(const NotchChatWindow &window, Section section, bool isDeckOpen)
{
    const ChatDeckSelection shown = window.selection();
    if (section != Section::Threads || isDeckOpen || shown.isComposingNewThread)
        return std::nullopt;
    return shown.threadID;
}

double rowWidth(qsizetype count, double diameter, double spacing)
{
    return count > 0 ? double(count) * diameter + double(count - 1) * spacing : 0;
}

} // namespace NotchPill
