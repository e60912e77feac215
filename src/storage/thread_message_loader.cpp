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
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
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

// Transcript lines in file order, a few read chunks' worth at a time (views into the reader's
// buffer, valid until its next read), split into chunks that are prepared on several threads.
struct LineBatch {
    // A batch is this many of the reader's chunks, and a prepared chunk a sixteenth of a batch.
    static constexpr qsizetype readChunksPerBatch = 6;
    static constexpr qsizetype chunksPerBatch = 16;

    std::vector<QByteArrayView> lines;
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
        const qsizetype chunkBytes = std::max<qsizetype>(batchBytes / chunksPerBatch, 1);
        reader.readAhead(batchBytes);
        qsizetype chunkSize = 0;
        auto line = reader.nextBufferedLine();
        if (!line)
            line = reader.nextLine(); // a line longer than the bytes read ahead
        for (; line; line = reader.nextBufferedLine()) {
            if (chunkStarts.empty() || chunkSize >= chunkBytes) {
                chunkStarts.push_back(qsizetype(lines.size()));
                chunkSize = 0;
            }
            lines.push_back(*line);
            chunkSize += line->size();
        }
        if (prepared.size() < lines.size())
            prepared.resize(lines.size());
        return !lines.empty();
    }

    void prepareChunk(qsizetype chunk, TranscriptScan::Scanner &scanner, const ClaudeThreadSummary &thread)
    {
        const qsizetype end
            = chunk + 1 < qsizetype(chunkStarts.size()) ? chunkStarts[size_t(chunk + 1)] : qsizetype(lines.size());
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

// Reads a batch from the reader and prepares its chunks, on threads of the preparation pool and on
// the thread that calls finish(): the read goes to a pool thread when one is free before finish()
// is called (so that it overlaps the caller's own work), each chunk to whichever thread is free
// first. The caller never waits for a pool thread that has not started (the pool may be busy): it
// does the read and takes the chunks left over itself. A pool thread that starts late finds nothing
// to take.
class BatchPreparation
{
public:
    BatchPreparation(LineBatch &batch, TranscriptLineReader &reader, const ClaudeThreadSummary &thread)
        : m_shared(std::make_shared<Shared>(batch, reader, thread))
    {
        preparationPool()->start([shared = m_shared] { shared->readAndPrepare(); });
    }

    // Waits until the batch is read and prepared; false when it has no lines (the file has ended).
    bool finish()
    {
        m_shared->readAndPrepare();
        std::unique_lock lock(m_shared->mutex);
        m_shared->changed.wait(lock, [this] { return m_shared->read && m_shared->done == m_shared->count; });
        return m_shared->count > 0;
    }

private:
    // Pool threads that prepare one batch beside the thread that reads or finishes it. With more, the
    // thread that applies the records in file order is the one held up, and every further thread
    // only adds a parser, a malloc arena and contention for the cores.
    static constexpr qsizetype maxHelpers = 3;

    struct Shared : std::enable_shared_from_this<Shared> {
        Shared(LineBatch &batch, TranscriptLineReader &reader, const ClaudeThreadSummary &thread)
            : batch(batch)
            , reader(reader)
            , thread(thread)
        { }

        // The read, unless another thread has taken it, then the chunks left.
        void readAndPrepare()
        {
            if (!readTaken.exchange(true)) {
                batch.fill(reader);
                {
                    const std::lock_guard lock(mutex);
                    count = qsizetype(batch.chunkStarts.size());
                    read = true;
                }
                changed.notify_all();
                const qsizetype helpers
                    = std::min<qsizetype>({ QThread::idealThreadCount() - 1, maxHelpers, count - 1 });
                for (qsizetype i = 0; i < helpers; ++i)
                    preparationPool()->start([shared = shared_from_this()] { shared->prepareChunks(); });
            }
            prepareChunks();
        }

        void prepareChunks()
        {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return read; });
            }
            // Kept by the thread for the batches and loads after this one, unless a long line made
            // it grow far.
            static constexpr size_t keptParserCapacity = 8 * 1024 * 1024;
            thread_local std::optional<TranscriptScan::Scanner> scanner;
            qsizetype prepared = 0;
            for (qsizetype chunk = next++; chunk < count; chunk = next++) {
                if (!scanner)
                    scanner.emplace();
                batch.prepareChunk(chunk, *scanner, thread);
                ++prepared;
            }
            if (prepared == 0)
                return;
            if (scanner && scanner->domCapacity() > keptParserCapacity)
                scanner.reset();
            {
                const std::lock_guard lock(mutex);
                done += prepared;
            }
            changed.notify_all();
        }

        LineBatch &batch;
        TranscriptLineReader &reader;
        const ClaudeThreadSummary &thread;
        std::atomic<bool> readTaken = false;
        std::atomic<qsizetype> next = 0;
        std::mutex mutex;
        std::condition_variable changed;
        bool read = false; // guarded by mutex; count is set once it is true
        qsizetype count = 0;
        qsizetype done = 0; // guarded by mutex
    };

    std::shared_ptr<Shared> m_shared;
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
    // The records of a batch are read and prepared on other threads while the one before it is
    // applied in file order on this one.
    thread_local LineBatch batches[2];
    LineBatch *current = &batches[0];
    LineBatch *upcoming = &batches[1];
    auto preparation = std::make_unique<BatchPreparation>(*current, reader, thread);
    bool hasLines = preparation->finish();
    while (hasLines) {
        preparation = std::make_unique<BatchPreparation>(*upcoming, reader, thread);
        for (qsizetype index = 0; index < qsizetype(current->lines.size()); ++index) {
            PreparedLine &line = current->prepared[size_t(index)];
            if (line.seenUUID)
                state.seenRecordUUIDs.insert(std::move(*line.seenUUID));
            if (line.record)
                applyClaudeRecord(*line.record, thread, window, state);
        }
        hasLines = preparation->finish();
        std::swap(current, upcoming);
    }
    for (LineBatch &batch : batches)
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
