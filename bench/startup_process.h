#pragma once

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppViewModel;
class QQmlApplicationEngine;
class QQuickWindow;
struct Services;

// A start measured in a process of its own, so that its CPU time and peak memory are the whole
// process's and nothing of another start or of the benchmark around it counts: the benchmark runs
// its own binary again with one of the child arguments below, in an environment whose home, data,
// settings and agent folders it chose, and reads the measures back from the child's output.
namespace StartupProcess {

// The child arguments: a signed-in window started until its session list has settled, and the
// storage listing of every transcript with no summary cache.
inline constexpr const char *windowStartArgument = "--measure-window-start";
inline constexpr const char *listingArgument = "--measure-listing";

// The services of a measured window: the real ones, but signed in to Claude at once (`claude auth
// status` is a Node program whose start-up is not the window's), no Codex, no keychain entries,
// and no title commands (a benchmark never runs an agent CLI that could reach the network).
Services signedInServices();

// What the app's entry sets on its application object once it exists: the names its folders and
// settings come from, the dark palette and the controls' style.
void setUpApplication();

// The application's main window over a view model, loaded by the engine as the app loads it; null
// when it did not load.
QQuickWindow *loadMainWindow(QQmlApplicationEngine &engine, AppViewModel &window);

// The primary threads a window lists in its sidebar.
int listedPrimaryThreads(AppViewModel &window);

// Milliseconds of CPU time of a clock (CLOCK_THREAD_CPUTIME_ID, CLOCK_PROCESS_CPUTIME_ID).
double cpuMs(int clock);

// Runs the event loop, calling `done` every few milliseconds, until it returns true (true) or
// `timeoutMs` has passed (false). The loop waits between calls, so the wait costs no CPU time.
bool runEventsUntil(const std::function<bool()> &done, qint64 timeoutMs);

// Runs the child side when the arguments ask for it; returns its exit status, or nothing when the
// process is not a child. Called first in main(), before any application object exists.
std::optional<int> runChildIfRequested(int argc, char **argv);

// An environment whose HOME, XDG folders, CLAUDE_CONFIG_DIR and CODEX_HOME point at the given
// folders, the rest (the display among it) inherited.
QProcessEnvironment environmentFor(const QString &home, const QString &claudeConfigDir, const QString &codexHome);

// Runs this binary with `argument` in `environment` and returns the measures its output reports
// (process_cpu_ms, gui_cpu_ms, peak_mb, rss_mb, settled_ms, listed, ...); an empty table, with the
// reason on stderr, when the child failed.
QHash<QString, double> measure(const char *argument, const QProcessEnvironment &environment);

} // namespace StartupProcess
