#pragma once

#include <QString>

namespace SystemClipboard {

// Sets the desktop clipboard's text and reads it back: whether the clipboard took it. False without
// a GUI application (no clipboard to write). GUI thread only.
bool write(const QString &text);

} // namespace SystemClipboard
