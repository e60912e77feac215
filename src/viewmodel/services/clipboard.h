#pragma once

#include "platform/system_clipboard.h"

#include <QString>

#include <functional>

// Where the window's copies go (a file's diff from the diff panel or a run card, a run's summary
// from the timeline): plain text onto the clipboard, and whether the clipboard took it. The
// system's clipboard unless a writer is set; a test may set its own while the window lives.
// GUI thread only.
class Clipboard
{
public:
    using Writer = std::function<bool(const QString &text)>;

    bool write(const QString &text) const { return m_writer(text); }
    // An empty writer sets the system's clipboard again.
    void setWriter(Writer writer) { m_writer = writer ? std::move(writer) : Writer(SystemClipboard::write); }

private:
    Writer m_writer = SystemClipboard::write;
};
