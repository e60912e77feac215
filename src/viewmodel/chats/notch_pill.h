#pragma once

#include "model/claude_effort.h"
#include "viewmodel/chats/chat_deck_overview_view_model.h"
#include "viewmodel/chats/chat_listing.h"

#include <QList>
#include <QString>

#include <optional>

// What the notch pill shows and offers, from the window's listing and the shell's state: the chats
// it surfaces as circles, its title, glass identity, hint, the tint and strength of the shown chat's
// run, and the thread its context menu is for. Pure; any thread.
namespace NotchPill {

using Section = ChatDeckOverviewViewModel::Section;

// The chats that work, wait for the user or finished unseen, newest activity first; without the
// chat the conversation pane shows while the threads section is up; none while the deck is open.
QList<ListedChat> floatingChats(const ChatListing &listing, Section section, bool isDeckOpen);

// "Skills", "Usage", "Settings"; in the threads section "New Chat" while composing, else the
// selected thread's title as a card shows it, "Chat" for none or a blank one.
QString title(const ChatListing &listing, Section section);
// "notch:<section>" outside the threads section; there "thread:<id>", "pending:pending-<UUID>"
// while composing in a context, else "notch:threads".
QString glassID(const ChatListing &listing, Section section);
// What a click on the pill does, first match: "Back to this chat", "Recent chats are in the
// sidebar", "Hide recent chats", "Show recent chats".
QString hint(bool isDeckOpen, bool isSidebarDocked, bool isOverlayOpen);
// What the pill's tool tip and accessible description say: the hint, and while the deck is closed,
// that a double click opens it ("Show recent chats. Double-click to see all chats").
QString toolTip(bool isDeckOpen, bool isSidebarDocked, bool isOverlayOpen);

// The tint of the shown chat's run (blue when its run gives none); none outside the threads
// section or when nothing shown runs.
std::optional<ReasoningEnergyTint> currentRunTint(const ChatListing &listing, Section section);
// How hard the shown chat's run works (the border's width): the intensity of the selected thread's
// run, else of the active composing context's; 1.8 without one.
double currentRunIntensity(const ChatListing &listing);
// The thread a right click on the pill opens the context menu of: the selected thread in the
// threads section, while the deck is closed and no new chat is composed.
std::optional<QString> contextMenuThreadID(const ChatListing &listing, Section section, bool isDeckOpen);

// The width of a row of circles: n diameters and n − 1 gaps, 0 without circles.
double rowWidth(qsizetype count, double diameter, double spacing);

} // namespace NotchPill
