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
        items.removeIf(
            [&](const ChatDeckItem &item) { return ChatDeckFilters::isCurrentChatDeckSource(item.source(), window); });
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
    if (window.isComposingNewThread())
        return u"New Chat"_s;
    const std::optional<ClaudeThreadSummary> selected = window.selectedThread();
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
    if (const std::optional<QString> selected = window.selectedThreadID())
        return ChatDeckItemID::forThread(*selected);
    const std::optional<QUuid> context = window.activeComposingContextID();
    if (window.isComposingNewThread() && context)
        return ChatDeckItemID::forPending(u"pending-"_s + UuidText::text(*context));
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
    if (const std::optional<QString> selected = window.selectedThreadID()) {
        if (!window.isThreadBusy(*selected))
            return std::nullopt;
        return window.runActivityForThread(*selected).value_or(ReasoningEnergyTint::Blue);
    }
    const std::optional<QUuid> context = window.activeComposingContextID();
    if (!context || !window.hasPendingRunForComposingContext(*context))
        return std::nullopt;
    return window.runActivityForComposingContext(*context).value_or(ReasoningEnergyTint::Blue);
}

double currentRunIntensity(const NotchChatWindow &window)
{
    constexpr double fallback = 1.8;
    if (const std::optional<QString> selected = window.selectedThreadID())
        return window.runActivityIntensityForThread(*selected).value_or(fallback);
    if (const std::optional<QUuid> context = window.activeComposingContextID())
        return window.runActivityIntensityForComposingContext(*context).value_or(fallback);
    return fallback;
}

std::optional<QString> contextMenuThreadID(const NotchChatWindow &window, Section section, bool isDeckOpen)
{
    if (section != Section::Threads || isDeckOpen || window.isComposingNewThread())
        return std::nullopt;
    return window.selectedThreadID();
}

double rowWidth(qsizetype count, double diameter, double spacing)
{
    return count > 0 ? double(count) * diameter + double(count - 1) * spacing : 0;
}

} // namespace NotchPill
