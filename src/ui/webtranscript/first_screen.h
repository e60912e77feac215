#pragma once

#include "model/chat_message.h"

#include <QList>

// The first render of a thread holds only its latest messages that fill the first screen: the page
// builds, lays out and paints that much sooner than the whole window, and the render of every message
// follows once it is drawn. Rows are estimated from their text, not measured.
namespace FirstScreen {

inline constexpr double rowOverhead = 56; // a row's padding, header and spacing, in pixels
inline constexpr double lineHeight = 22;
inline constexpr double averageCharacterWidth = 7.5;
inline constexpr double attachmentHeight = 200;
// What the first render fills, in viewport heights: the screen at the bottom and one more above it,
// so that a first scroll still finds rows.
inline constexpr double filledScreens = 2;

// A row's estimated height at the given content width.
double estimatedRowHeight(const ChatMessage &message, double contentWidth);

// The index of the first message the first render holds: the latest messages whose estimated rows
// reach `filledScreens` viewport heights; 0 when all of them are needed.
qsizetype firstRenderedIndex(const QList<ChatMessage> &messages, double viewportHeight, double contentWidth);

} // namespace FirstScreen
