#pragma once

#include "test_window.h"
#include "thread_list_fixture.h"

// The same over whole windows, for the tests of windows that follow each other.
class ThreadListWindow : public ThreadList
{
protected:
    // A window whose sign-in check has answered, so that the session list may load.
    std::unique_ptr<AppViewModel> openWindow()
    {
        auto window = std::make_unique<AppViewModel>(ports.services());
        window->sessionFeature().setAuthState(ClaudeAuth::Authenticated{});
        return window;
    }

    using ThreadList::reload;
    void reload(AppViewModel &window) { reload(window.threadsFeature(), window.sessionFeature()); }

    using ThreadList::listedThreads;
    static QList<ClaudeThreadSummary> listedThreads(const AppViewModel &window)
    {
        return listedThreads(const_cast<AppViewModel &>(window).threadsFeature());
    }
};
