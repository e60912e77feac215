#include "storage/thread_message_loader.h"

#include "json/json_access.h"
#include "storage/detail/claude_transcript_parser.h"
#include "storage/detail/codex_rollout_reader.h"
#include "storage/detail/transcript_line_reader.h"
#include "storage/detail/transcript_scan.h"
#include "storage/thread_listing.h"

#include <QJsonObject>
#include <QLocale>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

using namespace Qt::StringLiterals;

namespace ClaudeStorageService {

namespace {

ChatMessage historyNotice(const ClaudeThreadSummary &thread, const QString &text)
{
    ChatMessage notice;
    notice.id = thread.sessionID + "-history-window"_L1;
    notice.role = ChatMessage::Role::System;
    notice.text = text;
    return notice;
}

std::optional<QString> historyNoticeText(bool readFromWindow, qsizetype shown, qint64 hidden)
{
    const QLocale locale;
    if (readFromWindow) {
        return u"Showing the latest %1 messages from this large thread for faster opening. Older messages are hidden."_s
            .arg(locale.toString(qint64(shown)));
    }
    if (hidden > 0) {
        return u"Showing the latest %1 messages. %2 older messages are hidden for performance."_s.arg(
            locale.toString(qint64(shown)), locale.toString(hidden));
    }
    return std::nullopt;
}

// Claude Code writes many bookkeeping records beside the conversation (request shapes, prompt
// snapshots, attachments), often most of a file's bytes. Only records that can make a message, a
// run or a usage total go through the record step; of the others a subagent thread keeps the
// uuid, as the record step would.
bool needsRecordStep(simdjson::dom::element record, const ClaudeThreadSummary &thread, std::optional<QString> &seenUUID)
{
    std::string_view type;
    if (!record.at_key("type").get_string().get(type)
        && (type == "assistant" || type == "user" || type == "system" || type == "progress"))
        return true;
    simdjson::dom::object message;
    if (!record.at_key("message").get_object().get(message) && !message.at_key("usage").error())
        return true;
    std::string_view uuid;
    if (thread.kind == ClaudeThreadKind::Subagent && !record.at_key("uuid").get_string().get(uuid) && !uuid.empty())
        seenUUID = TranscriptScan::toQString(uuid);
    return false;
}

// What one transcript line gives the record step: a prepared record, the uuid of a bookkeeping
// record of a subagent thread, or nothing.
struct PreparedLine {
    std::optional<PreparedClaudeRecord> record;
    std::optional<QString> seenUUID;
};

PreparedLine prepareLine(TranscriptScan::Scanner &scanner, QByteArrayView line, const ClaudeThreadSummary &thread)
{
    PreparedLine prepared;
    const auto root = scanner.parse(TranscriptScan::PaddedText(line.data(), size_t(line.size())));
    if (root && root->is_object()) {
        if (needsRecordStep(*root, thread, prepared.seenUUID))
            prepared.record = prepareClaudeRecord(*root, thread);
    } else if (const auto record = JsonAccess::parseObject(line)) {
        // What simdjson refuses but Qt reads (an integer beyond 64 bits, say).
        prepared.record = prepareClaudeRecord(*record, thread);
    }
    return prepared;
}

// Transcript lines in file order, a couple of read chunks' worth at a time, in bytes of the batch's
// own (so that the reader reads on while they are prepared), split into chunks that are prepared on
// several threads.
struct LineBatch {
    // A batch is this many of the reader's chunks, and a prepared chunk a sixteenth of a batch.
    static constexpr qsizetype readChunksPerBatch = 2;
    static constexpr qsizetype chunksPerBatch = 16;

    std::unique_ptr<char[]> bytes; // the lines and padding after the last
    qsizetype capacity = 0;
    std::vector<QByteArrayView> lines; // into bytes
    std::vector<qsizetype> chunkStarts; // index of the first line of every chunk
    // One per line. A slot is overwritten by the thread that prepares it in a later batch, so that
    // what the record step left of a record is freed there rather than on the applying thread.
    std::vector<PreparedLine> prepared;

    // Takes the next lines from the reader; false when there were none left.
    bool fill(TranscriptLineReader &reader)
    {
        lines.clear();
        chunkStarts.clear();
        const qsizetype batchBytes = readChunksPerBatch * reader.chunkSize();
        reader.readAhead(batchBytes);
        auto line = reader.nextBufferedLine();
        if (!line)
            line = reader.nextLine(); // a line longer than the bytes read ahead
        for (; line; line = reader.nextBufferedLine())
            lines.push_back(*line);
        if (lines.empty())
            return false;
        // The lines lie in this order in the reader's buffer, which does not move until its next read.
        const char *const first = lines.front().data();
        const qsizetype span = lines.back().data() + lines.back().size() - first;
        const qsizetype needed = span + TranscriptLineReader::padding;
        // A buffer that one long line grew far beyond a batch is not kept for the next.
        if (capacity < needed || capacity > 4 * (batchBytes + TranscriptLineReader::padding)) {
            capacity = std::max(needed, batchBytes + TranscriptLineReader::padding);
            bytes = std::make_unique_for_overwrite<char[]>(size_t(capacity));
        }
        std::memcpy(bytes.get(), first, size_t(span));
        const qsizetype chunkBytes = std::max<qsizetype>(span / chunksPerBatch, 1);
        qsizetype chunkSize = 0;
        for (size_t index = 0; index < lines.size(); ++index) {
            if (chunkStarts.empty() || chunkSize >= chunkBytes) {
                chunkStarts.push_back(qsizetype(index));
                chunkSize = 0;
            }
            lines[index] = QByteArrayView(bytes.get() + (lines[index].data() - first), lines[index].size());
            chunkSize += lines[index].size();
        }
        if (prepared.size() < lines.size())
            prepared.resize(lines.size());
        return true;
    }

    qsizetype chunkCount() const { return qsizetype(chunkStarts.size()); }

    void prepareChunk(qsizetype chunk, TranscriptScan::Scanner &scanner, const ClaudeThreadSummary &thread)
    {
        const qsizetype end = chunk + 1 < chunkCount() ? chunkStarts[size_t(chunk + 1)] : qsizetype(lines.size());
        for (qsizetype index = chunkStarts[size_t(chunk)]; index < end; ++index)
            prepared[size_t(index)] = prepareLine(scanner, lines[size_t(index)], thread);
    }

    void clear()
    {
        lines.clear();
        chunkStarts.clear();
        prepared.clear();
    }
};

// The threads that prepare transcript records, apart from the global pool: a load leaves behind
// tasks that no longer find anything to do, which must not hold up other users of the global pool.
Q_GLOBAL_STATIC(QThreadPool, preparationPool)

// Reads a transcript batch by batch and prepares the batches' chunks on threads of the preparation
// pool and on the thread that applies them, up to as many batches ahead of the one being applied as
// there are batch slots, so that no thread waits for a read or for the last chunk of a batch while
// another batch has work. Work goes to whichever thread asks: the next read (one at a time, in file
// order, while a slot is free), else the next chunk of the oldest batch read; the applying thread
// takes the chunks of the batch it waits for first. Since it works too while its batch is not
// ready, a load never waits for a pool thread that has not started (the pool may be busy); one that
// starts late finds nothing to do.
class BatchPipeline
{
public:
    BatchPipeline(std::span<LineBatch> slots, TranscriptLineReader &reader, const ClaudeThreadSummary &thread)
        : m_shared(std::make_shared<Shared>(slots, reader, thread))
    {
        const qsizetype helpers = std::min<qsizetype>(QThread::idealThreadCount() - 1, maxHelpers);
        for (qsizetype i = 0; i < helpers; ++i)
            preparationPool()->start([shared = m_shared] { shared->help(); });
    }

    // Waits for work in progress (there is none once next() has said the file ended) and lets the
    // pool threads go.
    ~BatchPipeline()
    {
        std::unique_lock lock(m_shared->mutex);
        m_shared->stopped = true;
        m_shared->changed.notify_all();
        m_shared->changed.wait(lock, [this] { return m_shared->running == 0; });
    }

    // The next batch in file order, read and prepared, the caller's until the next call; nothing
    // when the file has ended.
    LineBatch *next()
    {
        Shared &shared = *m_shared;
        std::unique_lock lock(shared.mutex);
        const qsizetype wanted = shared.released = m_applying + 1;
        shared.changed.notify_all(); // the slot of the batch applied is free for a read
        for (;;) {
            if (wanted < shared.readCount && shared.progressOf(wanted).done == shared.progressOf(wanted).chunks) {
                m_applying = wanted;
                return &shared.slotOf(wanted);
            }
            if (shared.ended && wanted >= shared.readCount)
                return nullptr;
            if (const Work work = shared.take(wanted)) {
                shared.run(work, lock);
                continue;
            }
            shared.changed.wait(lock);
        }
    }

private:
    // Pool threads that prepare batches beside the applying thread. On 15 cores five load a 47 MB
    // transcript in two thirds of the time three take when the machine is quiet; when it is busy
    // neither count is ahead. Every thread adds a parser and a malloc arena.
    static constexpr qsizetype maxHelpers = 5;

    struct Work {
        enum class Kind { None, Read, Chunk } kind = Kind::None;
        qsizetype batch = 0;
        qsizetype chunk = 0;
        explicit operator bool() const { return kind != Kind::None; }
    };

    struct Progress {
        qsizetype chunks = 0;
        qsizetype taken = 0;
        qsizetype done = 0;
    };

    // Guarded by mutex, but for the slots' contents: a slot belongs to the thread that reads it
    // until the read is counted, then to the threads of its chunks, then to the applying thread.
    struct Shared {
        Shared(std::span<LineBatch> slots, TranscriptLineReader &reader, const ClaudeThreadSummary &thread)
            : slots(slots)
            , progress(slots.size())
            , reader(reader)
            , thread(thread)
        { }

        LineBatch &slotOf(qsizetype batch) { return slots[size_t(batch) % slots.size()]; }
        Progress &progressOf(qsizetype batch) { return progress[size_t(batch) % slots.size()]; }

        // The next work, the chunks of batch `first` before any other; nothing when there is none now.
        Work take(qsizetype first = -1)
        {
            if (first >= released && first < readCount && progressOf(first).taken < progressOf(first).chunks)
                return { Work::Kind::Chunk, first, progressOf(first).taken++ };
            if (!reading && !ended && readCount - released < qsizetype(slots.size())) {
                reading = true;
                return { Work::Kind::Read, readCount };
            }
            for (qsizetype batch = released; batch < readCount; ++batch) {
                if (progressOf(batch).taken < progressOf(batch).chunks)
                    return { Work::Kind::Chunk, batch, progressOf(batch).taken++ };
            }
            return {};
        }

        // Does the work with the lock released and counts it done.
        void run(const Work &work, std::unique_lock<std::mutex> &lock)
        {
            ++running;
            lock.unlock();
            bool hasLines = false;
            if (work.kind == Work::Kind::Read) {
                hasLines = slotOf(work.batch).fill(reader);
            } else {
                // Kept by the thread for the batches and loads after this one, unless a long line
                // made it grow far.
                static constexpr size_t keptParserCapacity = 8 * 1024 * 1024;
                thread_local std::optional<TranscriptScan::Scanner> scanner;
                if (!scanner)
                    scanner.emplace();
                slotOf(work.batch).prepareChunk(work.chunk, *scanner, thread);
                if (scanner->domCapacity() > keptParserCapacity)
                    scanner.reset();
            }
            lock.lock();
            --running;
            if (work.kind == Work::Kind::Chunk) {
                ++progressOf(work.batch).done;
            } else {
                reading = false;
                if (hasLines) {
                    progressOf(work.batch) = { .chunks = slotOf(work.batch).chunkCount() };
                    ++readCount;
                } else {
                    ended = true;
                }
            }
            changed.notify_all();
        }

        // A pool thread's share: work until the file has ended and every chunk is taken.
        void help()
        {
            std::unique_lock lock(mutex);
            while (!stopped) {
                if (const Work work = take()) {
                    run(work, lock);
                    continue;
                }
                if (ended)
                    return;
                changed.wait(lock);
            }
        }

        const std::span<LineBatch> slots;
        std::vector<Progress> progress; // of the batch in the slot of the same index
        TranscriptLineReader &reader;
        const ClaudeThreadSummary &thread;
        std::mutex mutex;
        std::condition_variable changed;
        qsizetype readCount = 0; // batches read, in order; batch n is in slot n modulo the slot count
        qsizetype released = 0; // the batches before this one are applied and their slots free
        bool reading = false;
        bool ended = false; // a read found no lines: readCount is final
        bool stopped = false; // the applying thread is done
        qsizetype running = 0; // work in progress
    };

    std::shared_ptr<Shared> m_shared;
    qsizetype m_applying = -1; // the batch the caller has
};

ThreadMessagesLoadResult loadClaudeTranscript(
    const ClaudeThreadSummary &thread, const ThreadMessageLoadOptions &options)
{
    // The reader's buffer and the batches' memory stay with the thread for its next load: memory
    // fresh from the system costs a page fault for every page first touched.
    thread_local std::optional<TranscriptLineReader> reusedReader;
    if (!reusedReader || reusedReader->chunkSize() != std::max<qsizetype>(options.readChunkBytes, 1))
        reusedReader.emplace(options.readChunkBytes);
    TranscriptLineReader &reader = *reusedReader;
    if (!reader.open(thread.transcriptPath, options.tailWindowBytes))
        return {};
    const TranscriptHistoryWindow window{ options.messageLimit, options.messageTrimBatch };
    TranscriptParseState state;
    // The records of the batches ahead are read and prepared on other threads while one is applied
    // in file order on this one.
    thread_local std::array<LineBatch, 4> slots;
    {
        BatchPipeline batches(slots, reader, thread);
        while (LineBatch *batch = batches.next()) {
            for (qsizetype index = 0; index < qsizetype(batch->lines.size()); ++index) {
                PreparedLine &line = batch->prepared[size_t(index)];
                if (line.seenUUID)
                    state.seenRecordUUIDs.insert(std::move(*line.seenUUID));
                if (line.record)
                    applyClaudeRecord(*line.record, thread, window, state);
            }
        }
    }
    for (LineBatch &batch : slots)
        batch.clear();
    reader.close();

    if (thread.kind == ClaudeThreadKind::Subagent && state.openRun) {
        if (auto record = finishTranscriptRun(*state.openRun, thread.sessionID, true, false))
            state.runs.append(std::move(*record));
    }
    if (!state.toolCallingAssistantMessageIDs.isEmpty()) {
        for (ChatMessage &message : state.messages) {
            if (message.role == ChatMessage::Role::Assistant
                && std::holds_alternative<ChatMessage::Plain>(message.displayKind) && message.sourceAssistantMessageID
                && state.toolCallingAssistantMessageIDs.contains(HashedText(*message.sourceAssistantMessageID)))
                message.isInterimNarration = true;
        }
    }
    if (options.includesHistoryNotice) {
        if (const auto text
            = historyNoticeText(reader.startOffset() != 0, state.messages.size(), state.hiddenMessageCount))
            state.messages.prepend(historyNotice(thread, *text));
    }
    return { .messages = std::move(state.messages),
        .cliContextInputTokens = state.latestContextTokens,
        .transcriptRunRecords = std::move(state.runs) };
}

} // namespace

ThreadMessagesLoadResult loadThreadMessages(const ClaudeThreadSummary &thread, const ThreadMessageLoadOptions &options)
{
    if (usesCodexCLI(inferThreadProvider(thread.provider, thread.transcriptPath)))
        return loadCodexRollout(thread, options);
    return loadClaudeTranscript(thread, options);
}

} // namespace ClaudeStorageService
