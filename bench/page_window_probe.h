#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

class QQuickItem;
class QQuickWindow;

// What the benchmarks of a whole window read of it from outside: the memory of this process and of
// the web engine's processes below it, and the transcript page's own answers to a script.
namespace PageWindowProbe {

// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); 0 when unknown.
qint64 statusKilobytes(const QString &pid, QByteArrayView field);

// The web engine's processes below this one (its zygote, renderers and utility processes); the
// CLIs, the mock and the permission bridges are left out.
QStringList engineProcesses();

// The resident memory of the engine's processes below this one, summed, in kB.
qint64 engineResidentKilobytes();
// A process's proportional set size (its private pages, and its share of the shared ones), from
// /proc/<pid>/smaps_rollup, in kB; 0 when it cannot be read.
qint64 proportionalKilobytes(const QString &pid);
// The same summed over the engine's processes.
qint64 engineProportionalKilobytes();

// The transcript page's web view in the window; null while there is none.
QQuickItem *transcriptPage(QQuickWindow &window);

// The result of a script in the page (run through the view's runJavaScript); invalid when it gave
// none within ten seconds.
QVariant evaluate(QQuickItem *webView, const QString &script);

// The text as a JavaScript string literal, for a script.
QString scriptString(const QString &text);

} // namespace PageWindowProbe
