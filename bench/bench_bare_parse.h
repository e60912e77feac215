#pragma once

// The reference the readers of agent logs are measured against: every line of every file parsed
// by simdjson on demand, with nothing else around it.

#include "storage/detail/transcript_line_reader.h"

#include <QStringList>

#include <atomic>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <simdjson.h>
#include <thread>
#include <vector>

namespace BenchBareParse {

// Calls readFields(parser, line, fields) for every line of every file on `threads` threads, each
// with its own line reader and parser, taking the files in the given order (largest first keeps
// the threads busy to the end).
template <typename ReadFields> void parseAllLines(const QStringList &files, int threads, ReadFields readFields)
{
    std::atomic<qsizetype> next = 0;
    std::atomic<qint64> fields = 0;
    const auto work = [&] {
        simdjson::ondemand::parser parser;
        for (qsizetype index = next++; index < files.size(); index = next++) {
            TranscriptLineReader reader(files[index]);
            while (const auto line = reader.nextLine())
                readFields(parser, *line, fields);
        }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i)
        pool.emplace_back(work);
    work();
    for (std::thread &thread : pool)
        thread.join();
    TranscriptLineReader::releaseIdleLongLineBuffers(); // as a listing does after its reads
    // And what its threads freed, as a listing gives it back: left in their arenas, it would count in
    // the peak of whatever this process measures next.
    ::malloc_trim(0);
    benchmark::DoNotOptimize(fields.load());
}

} // namespace BenchBareParse
