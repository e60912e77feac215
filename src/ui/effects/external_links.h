#pragma once

#include <QUrl>

// Where a link in an agent's answer goes, on the transcript page or in a native view: the page never
// navigates itself. Web and mail links open in the user's own applications, a file link shows the
// file in the file manager, or its folder without one (it is never run or opened: the agent may have
// written it), and anything else goes nowhere.
namespace ExternalLinks {

enum class Action { OpenInBrowser, ShowInFileManager, Ignore };

Action actionFor(const QUrl &url);

// Carries out the action for the URL.
void open(const QUrl &url);

} // namespace ExternalLinks
