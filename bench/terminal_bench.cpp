#include "gui_stretch_application.h"
#include "ui/terminal/terminal_screen_item.h"
#include "viewmodel/terminal/dock_terminal_view_model.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

Q_IMPORT_QML_PLUGIN(Corvane_ViewModelPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_TerminalPlugin)

using namespace Qt::StringLiterals;

namespace {

template <typename Condition> bool runUntil(Condition condition, int timeoutMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The dock's shell prints a million lines (about 6.9 MB) while the window keeps drawing.
void drawSeqOutput(benchmark::State &state)
{
    auto *application = static_cast<GuiStretchApplication *>(QCoreApplication::instance());
    for (auto _ : state) {
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        QQuickView view;
        view.engine()->addImportPath(u"qrc:/"_s);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setInitialProperties(
            { { u"projectPath"_s, home.path() }, { u"shellPath"_s, u"/bin/bash"_s }, { u"panelHeight"_s, 410 } });
        view.setSource(QUrl(u"qrc:/Corvane/Ui/Terminal/BottomTerminalDock.qml"_s));
        view.resize(900, 420);
        view.show();
        QQuickItem *dock = view.rootObject();
        const auto screen
            = [&] { return qobject_cast<TerminalScreenItem *>(dock->property("screen").value<QObject *>()); };
        if (!runUntil([&] { return screen() && !screen()->screenText().trimmed().isEmpty(); }, 10000)) {
            state.SkipWithError("the shell did not start");
            return;
        }
        TerminalSession *session = screen()->session();
        application->worstStretch = 0;
        application->total = 0;
        application->measuring = true;
        QElapsedTimer wall;
        wall.start();
        const QString command = u"seq 1 1000000; echo seq-done\r"_s;
        for (const QChar c : command)
            session->sendKey(0, {}, QString(c));
        session->sendKey(Qt::Key_Return, {}, {});
        const bool done = runUntil([&] { return screen()->screenText().split(u'\n').contains(u"seq-done"_s); }, 600000);
        application->measuring = false;
        state.SetIterationTime(double(wall.elapsed()) / 1e3);
        if (!done) {
            state.SkipWithError("the output did not end");
            return;
        }
        state.counters["worst_gui_stretch_ms"] = application->worstStretch;
        state.counters["gui_cpu_s"] = application->total / 1e3;
        state.counters["scrollback_lines"] = session->scrollbackCount();
    }
}
BENCHMARK(drawSeqOutput)->Name("Terminal/DrawSeqOutput")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    GuiStretchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
