// The whole app's memory over many turns: the built executable, started in a home of its own on the
// display the benchmark is given, with the real, pinned `claude` answering from the loopback mock.
// Its new-chat stage is on the project of the home's one session; every turn types a message into
// the composer and sends it (the keyboard, through xdotool), as a user does, and waits until the
// answer is in the CLI's transcript, the run's child has ended and the page has had a moment to
// draw it. So the thread is on screen in the transcript page throughout, with the window's sounds,
// notifications, lists and stores as they run for a user.
//
// After each turn: the app's resident memory (RSS, and its anonymous part) and proportional set size
// (PSS), and the same of the engine's processes below it (its renderer, GPU and utility processes),
// summed. Reported at the first turn, the
// middle one and the last, and what each grows by per turn over the second half. CORVANE_BENCH_TURNS and
// CORVANE_BENCH_ANSWER_WORDS change the turns and the answers' length, CORVANE_BENCH_CHUNK and
// CORVANE_BENCH_DELAY_MS the characters the answer streams in and the pause before each;
// CORVANE_BENCH_TRACE=1 prints every turn; CORVANE_BENCH_APP_WRAPPER runs the app under a tool (a
// heap profiler), and CORVANE_BENCH_APP names another build of it. Needs an X display and xdotool
// (scripts/run-benchmarks.sh starts Xvfb when there is none).

#include "agent_clis.h"
#include "bench_turn_script.h"
#include "cli_environment.h"
#include "cli_run.h"
#include "mock_server.h"
#include "page_window_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace BenchTurnScript;

namespace {

int setting(const char *name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : fallback;
}

// The process and the engine's processes below it, by pid, as /proc gives them.
QStringList descendantsOf(const QString &root)
{
    QHash<QString, QString> parents;
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!entry.front().isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        parents.insert(entry, QString::fromLatin1(fields.value(1)));
    }
    QStringList below{ root };
    for (qsizetype i = 0; i < below.size(); ++i) {
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() == below.at(i))
                below.append(it.key());
        }
    }
    return below;
}

bool isEngineProcess(const QString &pid)
{
    QFile commandLine(u"/proc/"_s + pid + u"/cmdline"_s);
    return commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains("QtWebEngineProcess");
}

bool runsClaude(const QString &appPid)
{
    for (const QString &pid : descendantsOf(appPid)) {
        QFile commandLine(u"/proc/"_s + pid + u"/cmdline"_s);
        if (pid != appPid && commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains("claude"))
            return true;
    }
    return false;
}

// PSS shares the pages of the libraries among every process that maps them, on the whole machine,
// so it moves with what else runs there; the anonymous part of RSS is the process's own.
struct Sample {
    double appRssMB = 0;
    double appAnonMB = 0;
    double appPssMB = 0;
    double engineRssMB = 0; // the engine's processes below the app, summed
    double engineAnonMB = 0;
    double enginePssMB = 0;
};

Sample sample(const QString &appPid)
{
    Sample taken;
    taken.appRssMB = double(PageWindowProbe::statusKilobytes(appPid, "VmRSS")) / 1024;
    taken.appAnonMB = double(PageWindowProbe::statusKilobytes(appPid, "RssAnon")) / 1024;
    taken.appPssMB = double(PageWindowProbe::proportionalKilobytes(appPid)) / 1024;
    for (const QString &pid : descendantsOf(appPid)) {
        if (pid == appPid || !isEngineProcess(pid))
            continue;
        taken.engineRssMB += double(PageWindowProbe::statusKilobytes(pid, "VmRSS")) / 1024;
        taken.engineAnonMB += double(PageWindowProbe::statusKilobytes(pid, "RssAnon")) / 1024;
        taken.enginePssMB += double(PageWindowProbe::proportionalKilobytes(pid)) / 1024;
    }
    return taken;
}

bool waitFor(const std::function<bool()> &done, qint64 timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

// Whether a transcript under the folder holds the text.
bool transcriptsHold(const QString &folder, const QString &text)
{
    const QByteArray needle = text.toUtf8();
    for (QDirIterator it(folder, { u"*.jsonl"_s }, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(u"xdotool"_s, arguments) == 0;
}

void wholeApp(benchmark::State &state)
{
    const auto claude = AgentClis::executable(AgentCli::Claude);
    if (!claude)
        return state.SkipWithError("the pinned claude is not installed (scripts/install-agent-clis.sh)");
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QProcess::execute(u"xdotool"_s, { u"version"_s }) != 0)
        return state.SkipWithError("needs an X display and xdotool");
    const int turns = setting("CORVANE_BENCH_TURNS", 100);
    const int words = setting("CORVANE_BENCH_ANSWER_WORDS", 300);
    QTemporaryDir scratch;
    const QString home = scratch.path();
    const CliFolders folders{ home, home + u"/.claude"_s, home + u"/.codex"_s, home + u"/tmp"_s };
    const QString project = home + u"/projects/app"_s;
    for (const QString &folder : { folders.claudeConfig, folders.codexHome, folders.tmpRoot, project,
             home + u"/.config/qel"_s, home + u"/.local/share"_s, home + u"/.cache"_s })
        QDir().mkpath(folder);

    QJsonObject script = mockScript(turns, words);
    QJsonArray prompts = script.value(u"prompts"_s).toArray();
    prompts.append(QJsonObject{ { u"contains"_s, u"SEED"_s }, { u"replies"_s, QJsonArray{ textReply(u"Ready."_s) } } });
    script.insert(u"prompts"_s, prompts);
    auto mock = MockServer::start(MockServer::Api::Anthropic, home + u"/mock"_s,
        { .scenario = u"script"_s,
            .script = script,
            .arguments = { u"--chunk"_s, QString::number(setting("CORVANE_BENCH_CHUNK", 24)), u"--delay-ms"_s,
                QString::number(setting("CORVANE_BENCH_DELAY_MS", 1)) },
            .idleSeconds = 900,
            .lifetimeSeconds = 3600 });
    if (!mock)
        return state.SkipWithError(qPrintable(mock.error()));
    QProcessEnvironment environment = CliEnvironment::claude(folders, **mock);
    environment.insert(u"PATH"_s, QFileInfo(*claude).absolutePath() + u":/usr/bin:/bin"_s);

    // One session in the project, which the new-chat stage then offers.
    const CliRunResult seeded = CliRunner::run(
        { *claude, { u"-p"_s, u"SEED hello"_s, u"--output-format"_s, u"json"_s }, project, environment, {} });
    if (seeded.exitCode != 0)
        return state.SkipWithError(qPrintable(u"the seed session failed: "_s + seeded.describe()));

    // Signed in, every listed session shown whatever its age, and no update check leaving the machine.
    QFile settings(home + u"/.config/qel/Corvane.conf"_s);
    if (!settings.open(QIODevice::WriteOnly))
        return state.SkipWithError("the settings cannot be written");
    settings.write("[General]\ntarnwick.threadVisibility.maxAgeDays=0\n"
                   "tarnwick.cliTools.registryBaseAddress=http://127.0.0.1:9\n");
    settings.close();
    QFile account(folders.claudeConfig + u"/.claude.json"_s);
    if (!account.open(QIODevice::WriteOnly))
        return state.SkipWithError("the account cannot be written");
    account.write(R"({"oauthAccount": {"accountUuid": "00000000-0000-4000-8000-000000000001",
        "emailAddress": "dev@example.invalid"}})");
    account.close();

    QProcessEnvironment appEnvironment = environment;
    appEnvironment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    appEnvironment.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    appEnvironment.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
    appEnvironment.insert(u"XDG_STATE_HOME"_s, home + u"/.local/state"_s);
    for (const char *name : { "DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "QTWEBENGINE_DISABLE_SANDBOX" }) {
        if (qEnvironmentVariableIsSet(name))
            appEnvironment.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    }
    if (::geteuid() == 0)
        appEnvironment.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    appEnvironment.insert(u"LANG"_s, u"C.UTF-8"_s);

    // CORVANE_BENCH_APP measures another build of the executable (an optimised one).
    const QString executable = qEnvironmentVariableIsEmpty("CORVANE_BENCH_APP")
        ? QStringLiteral(CORVANE_APP_EXECUTABLE)
        : qEnvironmentVariable("CORVANE_BENCH_APP");
    std::vector<Sample> samples;
    double turnMs = 0;
    for (auto _ : state) {
        QProcess app;
        app.setProcessEnvironment(appEnvironment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.setStandardOutputFile(QProcess::nullDevice());
        // CORVANE_BENCH_APP_WRAPPER runs the app under a tool ("heaptrack -o <file>"); the app is then
        // the process below it that runs the executable.
        QStringList command = QProcess::splitCommand(qEnvironmentVariable("CORVANE_BENCH_APP_WRAPPER"));
        command.append(executable);
        app.start(command.first(), command.mid(1));
        if (!app.waitForStarted())
            return state.SkipWithError("the app did not start");
        QString pid;
        waitFor(
            [&] {
                for (const QString &candidate : descendantsOf(QString::number(app.processId()))) {
                    if (QFileInfo(u"/proc/"_s + candidate + u"/exe"_s).symLinkTarget()
                        == QFileInfo(executable).canonicalFilePath())
                        pid = candidate;
                }
                return !pid.isEmpty();
            },
            30000);
        if (pid.isEmpty())
            return state.SkipWithError("the app's process was not found");
        const auto ending = qScopeGuard([&] {
            ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
            if (!app.waitForFinished(30000))
                app.kill();
        });
        QString windowID;
        if (!waitFor(
                [&] {
                    QProcess search;
                    search.start(
                        u"xdotool"_s, { u"search"_s, u"--onlyvisible"_s, u"--pid"_s, pid, u"--name"_s, u"."_s });
                    search.waitForFinished();
                    windowID = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n').value(0).trimmed();
                    return !windowID.isEmpty();
                },
                60000))
            return state.SkipWithError("the app's window did not show");
        xdotool({ u"windowsize"_s, windowID, u"1440"_s, u"900"_s });
        xdotool({ u"windowactivate"_s, u"--sync"_s, windowID });
        // The session list and the stage settle.
        QThread::sleep(8);

        QElapsedTimer wall;
        wall.start();
        samples = { sample(pid) };
        for (int turn = 1; turn <= turns; ++turn) {
            xdotool({ u"windowfocus"_s, u"--sync"_s, windowID });
            xdotool({ u"type"_s, u"--delay"_s, u"2"_s, promptOf(turn) });
            xdotool({ u"key"_s, u"Return"_s });
            if (!waitFor([&] { return transcriptsHold(folders.claudeConfig, endMarker(turn)); }, 60000))
                return state.SkipWithError(qPrintable(u"turn %1 was not answered"_s.arg(turn)));
            if (!waitFor([&] { return !runsClaude(pid); }, 60000))
                return state.SkipWithError(qPrintable(u"turn %1's run did not end"_s.arg(turn)));
            // The answer's page render and its reveal.
            QThread::msleep(1500);
            samples.push_back(sample(pid));
            if (qEnvironmentVariableIsSet("CORVANE_BENCH_TRACE")) {
                const Sample &s = samples.back();
                std::fprintf(stderr,
                    "turn %3d app RSS %.1f MB (anonymous %.1f) PSS %.1f MB, the engine RSS %.1f MB (anonymous %.1f) "
                    "PSS "
                    "%.1f MB\n",
                    turn, s.appRssMB, s.appAnonMB, s.appPssMB, s.engineRssMB, s.engineAnonMB, s.enginePssMB);
            }
        }
        turnMs = double(wall.elapsed()) / turns;
        state.SetIterationTime(double(wall.elapsed()) / 1e3);
    }
    const Sample &half = samples[samples.size() / 2];
    const Sample &last = samples.back();
    const double secondHalf = double(samples.size() - 1 - samples.size() / 2);
    state.counters["app_rss_mb_per_turn"] = (last.appRssMB - half.appRssMB) / secondHalf;
    state.counters["app_anon_mb_per_turn"] = (last.appAnonMB - half.appAnonMB) / secondHalf;
    state.counters["app_pss_mb_per_turn"] = (last.appPssMB - half.appPssMB) / secondHalf;
    state.counters["engine_pss_mb_per_turn"] = (last.enginePssMB - half.enginePssMB) / secondHalf;
    std::printf("%d turns of %d words in one thread of the app, %.1f s a turn:\n", turns, words, turnMs / 1e3);
    for (const size_t turn : { size_t(1), (samples.size() - 1) / 2, samples.size() - 1 }) {
        const Sample &s = samples[turn];
        std::printf("  turn %3zu: app RSS %.0f MB (anonymous %.0f), PSS %.0f MB; the engine's processes RSS %.0f MB "
                    "(anonymous %.0f), PSS %.0f MB\n",
            turn, s.appRssMB, s.appAnonMB, s.appPssMB, s.engineRssMB, s.engineAnonMB, s.enginePssMB);
    }
    std::printf("  growth per turn over the second half: app RSS %.2f MB (anonymous %.2f), PSS %.2f MB; the engine RSS "
                "%.2f MB (anonymous %.2f), PSS %.2f MB\n",
        (last.appRssMB - half.appRssMB) / secondHalf, (last.appAnonMB - half.appAnonMB) / secondHalf,
        (last.appPssMB - half.appPssMB) / secondHalf, (last.engineRssMB - half.engineRssMB) / secondHalf,
        (last.engineAnonMB - half.engineAnonMB) / secondHalf, (last.enginePssMB - half.enginePssMB) / secondHalf);
}
BENCHMARK(wholeApp)->Name("Turns/WholeApp")->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
