// Runs of the real, pinned `claude` against the loopback mock, many at once: 12 and 20 runs each
// streaming a 256 KB answer, and one run streaming a 5 MB answer. Each run is started and read the
// way the application does it (sendMessageStreaming on a thread of its own, every stream line parsed
// into events); the benchmark checks that every answer arrived exactly, once through the streamed
// deltas and once as the CLI's result, and reports the wall time and this process's peak resident
// memory (the CLIs' own memory is theirs, not counted).

#include "agent_clis.h"
#include "agents/claude/claude_streaming_run.h"
#include "bench_measure.h"
#include "cli_environment.h"
#include "mock_server.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using namespace ClaudeCLIService;

namespace {

QString answerOf(qsizetype bytes)
{
    QString text;
    text.reserve(bytes);
    for (int word = 0; text.size() < bytes; ++word)
        text += u"word%1 "_s.arg(word);
    text.truncate(bytes);
    return text;
}

// Every run's answer arrived whole: the deltas built it, and the CLI's result is it.
std::atomic<int> exactAnswers = 0;

void runOnce(const QString &program, const QProcessEnvironment &environment, const QString &work, const QString &answer)
{
    StreamingRunRequest request;
    request.prompt = u"answer"_s;
    request.projectPath = work;
    request.options.permissionMode = ToolPermissionMode::FullAccess;
    for (const QString &name : environment.keys())
        request.environmentOverrides.insert(name, environment.value(name));
    QProcessEnvironment searched;
    searched.insert(u"PATH"_s, QFileInfo(program).absolutePath());
    QString streamed;
    const auto result = sendMessageStreaming(request,
        [&streamed](const StreamingEvent &event) {
            if (const auto *delta = event.as<StreamingEvent::AssistantDelta>())
                streamed += delta->text;
        },
        { QFileInfo(work).absolutePath(), searched });
    if (result && *result == answer && streamed == answer)
        ++exactAnswers;
}

void runsAtOnce(benchmark::State &state, int runs, qsizetype answerBytes)
{
    const auto program = AgentClis::executable(AgentCli::Claude);
    if (!program) {
        state.SkipWithError(program.error().toStdString().c_str());
        return;
    }
    QTemporaryDir home;
    const QString answer = answerOf(answerBytes);
    const QJsonObject script{ { u"replies"_s,
        QJsonArray{ QJsonObject{
            { u"content"_s, QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, answer } } } } } } } };
    auto mock = MockServer::start(MockServer::Api::Anthropic, home.filePath(u"mock"_s),
        { .scenario = u"script"_s,
            .script = script,
            .arguments = { u"--chunk"_s, u"4096"_s },
            .idleSeconds = 600,
            .lifetimeSeconds = 3600 });
    if (!mock) {
        state.SkipWithError(mock.error().toStdString().c_str());
        return;
    }
    const CliFolders folders{ home.filePath(u"home"_s), home.filePath(u"home/.claude"_s),
        home.filePath(u"home/.codex"_s), home.filePath(u"tmp"_s) };
    const QString work = home.filePath(u"work"_s);
    QDir().mkpath(work);

    exactAnswers = 0;
    BenchMeasure::PeakMemory peak;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int run = 0; run < runs; ++run) {
            threads.emplace_back([&, environment = CliEnvironment::claude(folders, **mock)] {
                runOnce(*program, environment, work, answer);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
    }
    peak.report(state);
    state.counters["runs"] = runs;
    state.counters["exact"] = exactAnswers.load();
    state.counters["answerKB"] = double(answerBytes) / 1024.0;
    if (exactAnswers != runs)
        state.SkipWithError("an answer did not arrive exactly");
}

} // namespace

BENCHMARK_CAPTURE(runsAtOnce, twelve_runs_256KB, 12, 256 * 1024)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runsAtOnce, twenty_runs_256KB, 20, 256 * 1024)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runsAtOnce, one_run_5MB, 1, 5 * 1024 * 1024)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
