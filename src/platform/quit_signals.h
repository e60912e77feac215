#pragma once

// SIGTERM, SIGINT and SIGHUP as a request to quit: the first one quits the application's event loop
// on its thread, as closing the last window does, so the quit runs its course (children ended, runs'
// records and pending saves written). Another one while it quits ends the process at once with the
// signal's own default action; its children end with it (ChildProcess).
namespace QuitSignals {

// Call once, after the application object exists.
void install();

// One of those signals arrived: the application is quitting, or about to. Any thread.
bool quitRequested();

} // namespace QuitSignals
