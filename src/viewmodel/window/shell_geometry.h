#pragma once

#include <QLatin1StringView>
#include <QString>

// The main window's fixed dimensions and the rules of its grips and derived values. Lengths in
// points.
namespace ShellGeometry {

inline constexpr double minimumWindowWidth = 1120;
inline constexpr double minimumWindowHeight = 720;

inline constexpr double chatSidebarMinimumWidth = 340;
inline constexpr double chatSidebarMaximumWidth = 500;
inline constexpr double chatSidebarEdgeInset = 10;
inline constexpr double chatSidebarResizerWidth = 12;

inline constexpr double diffPanelMinimumWidth = 320;
inline constexpr double diffPanelMaximumWidth = 980;
inline constexpr double diffPanelDefaultWidth = 520;
inline constexpr double diffPanelResizerWidth = 14;

// The chat's round toggles in its top-trailing corner (the changes toggle): their top edge and size.
inline constexpr double workspaceToggleTopInset = 50;
inline constexpr double workspaceToggleSize = 34;

inline constexpr double terminalPanelDefaultHeight = 220;
inline constexpr double windowDragStripHeight = 44;

// The docked sidebar's width: the stored width within 340...500.
double dockedSidebarWidth(double storedWidth);
// What a drag of the sidebar grip stores: start + translation, 340 at or below 340, else at most
// 500 rounded to a whole point (halves away from zero). Dragging right widens the panel.
double chatSidebarDragWidth(double startWidth, double translation);
// The diff panel's width during a drag: start - translation within 320...980, not rounded.
// Dragging left widens the panel.
double diffPanelDragWidth(double startWidth, double translation);

// The key of the current chat context's terminal: "thread:<id>" with a selected thread, else
// "draft:<UUID>" with an active composing context, else none (empty); none outside the threads
// section.
QString terminalContextKey(bool inThreadsSection, const QString &selectedThreadID, const QString &composingContextID);

// The update button's tooltip.
QString updateButtonHelp(const QString &latestVersion);

} // namespace ShellGeometry
