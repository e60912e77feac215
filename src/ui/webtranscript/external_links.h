#pragma once

#include <QUrl>

// Where a link of the transcript page goes: the page never navigates itself. Web and mail links open
// in the user's own applications, a file link shows the file in the file manager (it is never run
// or opened), and anything else goes nowhere.
namespace ExternalLinks {

enum class Action { OpenInBrowser, ShowInFileManager, Ignore };

Action actionFor(const QUrl &url);

// Carries out the action for the URL.
void open(const QUrl &url);

} // namespace ExternalLinks
