#pragma once

#include <QString>

// A large, realistic tree of agent transcripts for the storage benchmarks: Claude Code project
// folders (sessions with their subagent transcripts and meta files) and Codex rollout folders,
// laid out and shaped as the pinned CLIs write them (the same record types, field sets and size
// mix: big system-prompt snapshots and request shapes, tool results with file contents, many small
// event records; an answer as one line per content block, all with its ids), scaled up to any
// total size. Generation is deterministic for given options, so a
// corpus kept in CORVANE_BENCH_CORPUS is reused across runs and machines compare alike.
namespace BenchCorpus {

struct Options {
    int sessions = 2000; // main sessions: Claude sessions and Codex rollouts together
    qint64 totalBytes = 1'000'000'000; // about; subagent transcripts included
    int codexPercent = 25; // share of the sessions that are Codex rollouts
    int subagentPercent = 20; // share of the Claude sessions that spawned subagents
    // Share of the Claude sessions written by a CLI that wrote each content block of an answer
    // while it streamed (the lines before an answer's last carry a part of its output count), and
    // of those with a side question whose transcript replays the parent's last answers.
    int streamedCopiesPercent = 30;
    int sideQuestionPercent = 3;
    int projects = 40;
    // Size of the large text blobs (tool output, file contents, prompt snapshots) in percent of
    // what the CLIs write; lower values give more, smaller turns per megabyte.
    int blobPercent = 100;
    quint64 seed = 20260131;

    bool operator==(const Options &) const = default;
};

struct Corpus {
    QString root;
    QString claudeConfigDir; // holds projects/
    QString codexHome; // holds sessions/
    int transcriptFiles = 0; // sessions, subagent transcripts and rollouts
    qint64 transcriptBytes = 0;
    // Of those, the bytes of bookkeeping records: attachments and prompt snapshots, request logs,
    // progress and hook records, session and turn metadata. About half in the real CLIs' files.
    qint64 bookkeepingBytes = 0;
};

// The options of the shared history: the defaults, scaled (sessions and bytes alike) to the size in
// gigabytes that CORVANE_BENCH_HISTORY_GB names (a fraction allowed), 1 GB when it names none.
Options historyOptions();

// Writes the corpus under root, or reuses the one already there when it was written with the same
// options (a manifest beside it says so). Returns an empty root when the folder cannot be written.
Corpus ensureCorpus(const QString &root, const Options &options = {});

// A corpus of one session of about `bytes` (a Claude session, or a Codex rollout): the generator
// draws each session's size around the budget, so the budget is scaled by how far the first draw
// of the seed lands from it. Smaller blobs give a Claude session of 50 MB about a thousand turns.
Corpus singleSession(const QString &root, bool codex, qint64 bytes, int blobPercent);

// The folder named by CORVANE_BENCH_CORPUS, else a folder under the system's temporary folder that
// is removed when the process exits.
QString corpusRoot();

// Points HOME, XDG_DATA_HOME, CLAUDE_CONFIG_DIR and CODEX_HOME of this process at a scratch home and
// the corpus, so that the code under test reads the corpus and never the user's own files.
void useCorpus(const Corpus &corpus);

// The history of corpusRoot(), written or reused, in use as useCorpus has it, and its Claude logs'
// folder the only one the usage engine searches (CLAUDE_DATA_PATH); an empty root, after saying why
// on stderr, when the folder cannot be written.
Corpus useUsageHistory();

} // namespace BenchCorpus
