// The transcript readers over one file: the Claude and Codex listing summaries, and the loading of
// a Claude transcript and a Codex rollout, whole and from a tail window.

#include "fuzz_support.h"
#include "storage/detail/claude_session_summary.h"
#include "storage/detail/codex_session_summary.h"
#include "storage/thread_message_loader.h"

using namespace Qt::StringLiterals;
using namespace ClaudeStorageService;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::prepareProcess();
    const QByteArray bytes = FuzzSupport::bytes(data, size);

    const QString claude = FuzzSupport::writeFreshFile(u"projects/-w/S1.jsonl"_s, bytes);
    summarizeClaudeSessionFile(claude, u"/w"_s, false, std::nullopt, std::nullopt);
    summarizeClaudeSessionFile(claude, u"/w"_s, true, u"S1"_s, u"a1"_s);
    ClaudeThreadSummary thread;
    thread.id = thread.sessionID = u"S1"_s;
    thread.projectPath = u"/w"_s;
    thread.transcriptPath = claude;
    loadThreadMessages(thread, ThreadMessageLoadOptions::complete());
    ThreadMessageLoadOptions window = ThreadMessageLoadOptions::liveReload();
    window.tailWindowBytes = qint64(size / 2);
    window.readChunkBytes = 64;
    loadThreadMessages(thread, window);
    thread.kind = ClaudeThreadKind::Subagent;
    loadThreadMessages(thread, ThreadMessageLoadOptions::latestMessages(24));

    const QString rollout = FuzzSupport::writeFreshFile(u"sessions/rollout-2026-01-31T09-00-00-C1.jsonl"_s, bytes);
    summarizeCodexRolloutFile(rollout);
    thread.kind = ClaudeThreadKind::Primary;
    thread.provider = AIProvider::Codex;
    thread.transcriptPath = rollout;
    loadThreadMessages(thread, ThreadMessageLoadOptions::complete());
    loadThreadMessages(thread, window);
    return 0;
}
