#pragma once

#include <QColor>
#include <QString>

// Stored colours for the views. Pure functions, callable from any thread; every input has a result.
// The chats' ages and titles as short texts are in model/display_text.h.
namespace DisplayText {

// The colour of six hexadecimal digits (red, green, blue), with white space and any '#' at either
// end ignored; `fallback` for anything else.
QColor colorFromHex(const QString &hex, const QColor &fallback);

} // namespace DisplayText
