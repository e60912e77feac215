// Answers of 1 MB streamed through one Kimi K3 Modal bridge from the chat-completions mock, 16
// requests at once, 200 in four rounds of 50: the rate, and the process's resident memory after
// each round, which should stay flat from round to round. The client that checks every answer
// runs in this process too.

#include "agents/codex/kimi_modal_responses_bridge.h"
#include "bridge_client.h"
#include "mock_server.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using Bridge = KimiModalResponsesBridge;

namespace {

constexpr int answerSize = 1024 * 1024;
constexpr int rounds = 4;
constexpr int perRound = 50;
constexpr int concurrent = 16;

double residentMegabytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.sliced(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void streamThroughBridge(benchmark::State &state)
{
    QTemporaryDir folder;
    auto mock = MockServer::start(MockServer::Api::ChatCompletions, folder.filePath(u"upstream"_s),
        { .scenario = u"echo"_s,
            .arguments = { u"--size"_s, QString::number(answerSize), u"--chunk"_s, u"8192"_s },
            .idleSeconds = 600,
            .lifetimeSeconds = 3600 });
    if (!mock) {
        state.SkipWithError(mock.error().toStdString().c_str());
        return;
    }
    UserDefaults::setValue(Preferences::kimiModalEndpointAddress.key, (*mock)->baseUrl());
    Bridge bridge({ u"bench-id"_s, u"bench-secret"_s, false });
    const auto baseURL = bridge.start();
    if (!baseURL) {
        state.SkipWithError("the bridge did not start");
        return;
    }

    qint64 bytes = 0;
    const double before = residentMegabytes();
    std::array<double, rounds> resident{};
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            const BridgeClient::LoadResult result = BridgeClient::runLoad(
                *baseURL, u"Bearer "_s + bridge.authorizationToken(), perRound, concurrent, answerSize);
            if (!result.problems.isEmpty()) {
                state.SkipWithError(result.problems.first().toStdString().c_str());
                return;
            }
            bytes += result.bytesReceived;
            resident[round] = residentMegabytes();
        }
    }
    state.counters["requests"] = benchmark::Counter(rounds * perRound, benchmark::Counter::kIsRate);
    state.counters["MB"] = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsRate);
    state.counters["rss_before_MB"] = before;
    for (int round = 0; round < rounds; ++round)
        state.counters["rss_round" + std::to_string(round + 1) + "_MB"] = resident[round];
}

} // namespace

BENCHMARK(streamThroughBridge)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The bridge reads its endpoint from the settings: a folder of the benchmark's own, never the
    // user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/config"_s).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + u"/data"_s).toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
