#include "platform/audio/cues/cue_synthesis.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

// Every allocation of the process is counted, so a render reports how often it allocates.
namespace {
std::atomic<long long> g_allocations{ 0 };
std::atomic<long long> g_allocatedBytes{ 0 };
} // namespace

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_allocatedBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

// One cue rendered at 48 kHz, as the engine renders each once per process.
void renderCue(benchmark::State &state)
{
    const auto cue = CorvaneSoundCue(state.range(0));
    long long allocations = 0;
    long long bytes = 0;
    for (auto _ : state) {
        const long long allocationsBefore = g_allocations.load();
        const long long bytesBefore = g_allocatedBytes.load();
        RenderedCue rendered = CueSynthesis::renderCue(cue, 48000);
        benchmark::DoNotOptimize(rendered.left.data());
        allocations = g_allocations.load() - allocationsBefore;
        bytes = g_allocatedBytes.load() - bytesBefore;
    }
    state.SetLabel(rawValue(cue).toStdString());
    state.counters["allocations"] = double(allocations);
    state.counters["allocated_MB"] = double(bytes) / 1e6;
}
BENCHMARK(renderCue)->Name("Sound/RenderCue")->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// Every cue, in the order the engine prepares them.
void renderEveryCue(benchmark::State &state)
{
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load();
        for (const CorvaneSoundCue cue : SoundCueTable::preparationOrder()) {
            RenderedCue rendered = CueSynthesis::renderCue(cue, 48000);
            benchmark::DoNotOptimize(rendered.left.data());
        }
        allocations = g_allocations.load() - before;
    }
    state.counters["allocations"] = double(allocations);
}
BENCHMARK(renderEveryCue)->Name("Sound/RenderEveryCue")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
