// The stream-json parser over the lines of one input, in every output mode, and the standard-error
// lines of a run.

#include "agents/claude/detail/stream_json_parser.h"
#include "fuzz_support.h"

using namespace ClaudeCLIService;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::prepareProcess();
    const QList<QByteArray> lines = FuzzSupport::bytes(data, size).split('\n');
    const QUuid runID = QUuid::createUuid();
    qsizetype events = 0;
    const EventHandler count = [&events](const StreamingEvent &) { ++events; };
    for (const StreamOutputMode mode :
        { StreamOutputMode::StreamJsonWithPartialMessages, StreamOutputMode::StreamJson, StreamOutputMode::Text }) {
        AttemptCapture capture;
        for (const QByteArray &line : lines)
            parseStreamLine(line, mode, count, capture, runID);
    }
    AttemptCapture capture;
    for (const QByteArray &line : lines)
        handleStderrLine(line, capture, count);
    return 0;
}
