// The JSON form of the thread-summary cache. Written and read by hand (the writer straight to UTF-8,
// the reader over simdjson) because the file holds one entry per transcript on disk and is read and
// replaced by every listing: with thousands of sessions the generic JSON path dominated the time of
// a listing that opens no transcript.

#include "storage/detail/iso_date.h"
#include "storage/detail/shared_work.h"
#include "storage/thread_summary_cache.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <simdjson.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace ClaudeStorageService {

namespace {

class CacheWriter
{
public:
    explicit CacheWriter(qsizetype expectedSize) { m_out.reserve(expectedSize); }
    // A writer that hands its bytes to the device a piece at a time, so the whole text is never
    // held at once.
    explicit CacheWriter(QIODevice &device)
        : m_device(&device)
    {
        m_out.reserve(pieceSize + 4096);
    }

    QByteArray take() { return std::move(m_out); }

    // Writes what the device has not been given yet; false when a write failed (then or before).
    bool flush()
    {
        if (m_device && !m_out.isEmpty()) {
            m_failed = m_failed || m_device->write(m_out) != m_out.size();
            m_out.clear(); // keeps the capacity
        }
        return !m_failed;
    }

    // Between entries: a piece is written once it is large enough.
    void flushWhenFull()
    {
        if (m_out.size() >= pieceSize)
            flush();
    }

    void open() { m_out += '{'; }
    void close()
    {
        m_out += '}';
        m_first = false;
    }

    void key(QLatin1StringView name)
    {
        separate();
        m_out += '"';
        m_out += name;
        m_out += "\":";
    }
    void key(const QString &name)
    {
        separate();
        string(name);
        m_out += ':';
    }

    void member(QLatin1StringView name, const QString &value)
    {
        key(name);
        string(value);
    }
    void member(QLatin1StringView name, const std::optional<QString> &value)
    {
        if (value)
            member(name, *value);
    }
    void member(QLatin1StringView name, const Utf8Text &value)
    {
        key(name);
        string(QByteArrayView(value.utf8()));
    }
    void member(QLatin1StringView name, const std::optional<Utf8Text> &value)
    {
        if (value)
            member(name, *value);
    }
    void member(QLatin1StringView name, const std::optional<QDateTime> &date)
    {
        if (date) {
            key(name);
            m_out += '"';
            m_out += IsoDate::formatSeconds(date->toMSecsSinceEpoch());
            m_out += '"';
        }
    }
    void member(QLatin1StringView name, qint64 value)
    {
        key(name);
        m_out += QByteArray::number(value);
    }
    void member(QLatin1StringView name, double value)
    {
        key(name);
        m_out += QByteArray::number(value, 'f', QLocale::FloatingPointShortest);
    }

    // A member encoded by another writer.
    void encodedMember(QByteArrayView member)
    {
        separate();
        m_out += member;
    }

    // An object's members follow; the next key needs no comma.
    void beginMembers()
    {
        open();
        m_first = true;
    }
    // More members of an object begun by another writer follow; the next key needs a comma.
    void continueMembers() { m_first = false; }

private:
    void separate()
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
    }

    void string(const QString &text) { string(QByteArrayView(text.toUtf8())); }

    // JSON string escapes, and "\/" for every slash as the cache has always been written.
    void string(QByteArrayView utf8)
    {
        static constexpr char hex[] = "0123456789abcdef";
        m_out += '"';
        qsizetype plain = 0; // start of the bytes not written yet
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            if (c >= 0x20 && c != '"' && c != '\\' && c != '/')
                continue;
            m_out.append(utf8.constData() + plain, i - plain);
            plain = i + 1;
            switch (c) {
            case '"':
            case '\\':
            case '/':
                m_out += '\\';
                m_out += char(c);
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            default:
                m_out += "\\u00";
                m_out += hex[c >> 4];
                m_out += hex[c & 0xf];
            }
        }
        m_out.append(utf8.constData() + plain, utf8.size() - plain);
        m_out += '"';
    }

    static constexpr qsizetype pieceSize = 64 * 1024;

    QIODevice *m_device = nullptr;
    QByteArray m_out;
    bool m_first = true;
    bool m_failed = false;
};

// Members are written in sorted order, which is the order below.
void writeSummary(CacheWriter &out, const CachedThreadSummary &summary)
{
    out.beginMembers();
    out.member("agentID"_L1, summary.agentID);
    out.member("id"_L1, summary.id);
    out.member("kind"_L1, rawValue(summary.kind));
    out.member("lastMessageAt"_L1, summary.lastMessageAt);
    out.member("lastUserMessageAt"_L1, summary.lastUserMessageAt);
    out.member("latestAssistantPreview"_L1, summary.latestAssistantPreview);
    out.member("latestUserPreview"_L1, summary.latestUserPreview);
    out.member("messageCount"_L1, summary.messageCount);
    out.member("modifiedAt"_L1, std::optional(summary.modifiedAt));
    out.member("parentSessionID"_L1, summary.parentSessionID);
    out.member("preview"_L1, summary.preview);
    out.member("projectPath"_L1, summary.projectPath);
    if (summary.provider)
        out.member("provider"_L1, rawValue(*summary.provider));
    out.member("sessionID"_L1, summary.sessionID);
    out.member("title"_L1, summary.title);
    out.close();
}

void writeEntry(CacheWriter &out, const ThreadSummaryCacheEntry &entry)
{
    out.beginMembers();
    out.member("fileSize"_L1, entry.fileSize);
    out.member("modificationTimestamp"_L1, entry.modificationTimestamp);
    out.member("schemaVersion"_L1, qint64(entry.schemaVersion));
    if (entry.summary) {
        out.key("summary"_L1);
        writeSummary(out, *entry.summary);
    }
    out.close();
}

// Strict reads of the cache's values, walked once in file order with simdjson's on-demand parser
// (no document is built): null is absent, a value of the wrong type fails the entry it is in. When a
// key appears twice in one object the first one counts.
class StrictReader
{
public:
    using Value = simdjson::ondemand::value;

    bool failed() const { return m_failed; }
    void fail() { m_failed = true; }

    static bool isNull(Value &value)
    {
        simdjson::ondemand::json_type type;
        return !value.type().get(type) && type == simdjson::ondemand::json_type::null;
    }

    void text(Value &value, std::optional<QString> &out)
    {
        if (const auto text = string(value))
            out = QString::fromUtf8(text->data(), qsizetype(text->size()));
    }

    // A text kept as UTF-8: the parser has checked the bytes.
    void text(Value &value, std::optional<Utf8Text> &out)
    {
        if (const auto text = string(value))
            out = Utf8Text::fromUtf8(QByteArray(text->data(), qsizetype(text->size())));
    }

    void integer(Value &value, std::optional<qint64> &out)
    {
        if (isNull(value))
            return;
        simdjson::ondemand::number number;
        if (value.get_number().get(number))
            return fail();
        if (number.is_int64()) {
            out = qint64(number.get_int64());
            return;
        }
        // An integral number written with a fraction part ("5.0") is still a whole number.
        const double real = number.as_double();
        if (real != std::trunc(real) || std::abs(real) >= 9.2e18)
            return fail();
        out = qint64(real);
    }

    void real(Value &value, std::optional<double> &out)
    {
        if (isNull(value))
            return;
        double number = 0;
        if (value.get_double().get(number))
            return fail();
        out = number;
    }

    // Whole seconds only: a fraction is not a date of this file.
    void date(Value &value, std::optional<QDateTime> &out)
    {
        if (isNull(value))
            return;
        std::string_view text;
        if (value.get_string().get(text))
            return fail();
        const auto msecs = IsoDate::parseMsecs(text, false);
        if (!msecs)
            return fail();
        out = QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC);
    }

    template <RawEnum E> void enumeration(Value &value, std::optional<E> &out)
    {
        std::optional<QString> raw;
        text(value, raw);
        if (!raw)
            return;
        out = fromRawValue<E>(*raw);
        if (!out)
            fail();
    }

    template <class T> T required(std::optional<T> value)
    {
        if (!value)
            m_failed = true;
        return value.value_or(T{});
    }

private:
    // A string's bytes; absent when the value is null, or is no string (which fails the entry).
    std::optional<std::string_view> string(Value &value)
    {
        std::string_view text;
        if (isNull(value))
            return std::nullopt;
        if (value.get_string().get(text)) {
            fail();
            return std::nullopt;
        }
        return text;
    }

    bool m_failed = false;
};

// Calls read(key, value) for each member of the object the first time its key appears; false when
// the value is no object or not well formed.
template <class F> bool forEachMember(simdjson::ondemand::value value, F &&read)
{
    simdjson::ondemand::object object;
    if (value.get_object().get(object))
        return false;
    std::vector<std::string_view> seen;
    for (auto member : object) {
        simdjson::ondemand::field field;
        std::string_view key;
        if (std::move(member).get(field) || field.unescaped_key().get(key))
            return false;
        if (std::ranges::find(seen, key) != seen.end())
            continue;
        seen.push_back(key);
        simdjson::ondemand::value memberValue = field.value();
        read(key, memberValue);
    }
    return true;
}

std::optional<CachedThreadSummary> readSummary(simdjson::ondemand::value value)
{
    StrictReader in;
    std::optional<QString> id, sessionID, projectPath, title, parentSessionID, agentID;
    std::optional<Utf8Text> preview, latestUserPreview, latestAssistantPreview;
    std::optional<QDateTime> modifiedAt, lastUserMessageAt, lastMessageAt;
    std::optional<qint64> messageCount;
    std::optional<ClaudeThreadKind> kind;
    std::optional<AIProvider> provider;
    const bool object = forEachMember(value, [&](std::string_view key, StrictReader::Value &member) {
        if (key == "id")
            in.text(member, id);
        else if (key == "sessionID")
            in.text(member, sessionID);
        else if (key == "projectPath")
            in.text(member, projectPath);
        else if (key == "title")
            in.text(member, title);
        else if (key == "preview")
            in.text(member, preview);
        else if (key == "latestUserPreview")
            in.text(member, latestUserPreview);
        else if (key == "latestAssistantPreview")
            in.text(member, latestAssistantPreview);
        else if (key == "modifiedAt")
            in.date(member, modifiedAt);
        else if (key == "lastUserMessageAt")
            in.date(member, lastUserMessageAt);
        else if (key == "lastMessageAt")
            in.date(member, lastMessageAt);
        else if (key == "messageCount")
            in.integer(member, messageCount);
        else if (key == "kind")
            in.enumeration(member, kind);
        else if (key == "parentSessionID")
            in.text(member, parentSessionID);
        else if (key == "agentID")
            in.text(member, agentID);
        else if (key == "provider")
            in.enumeration(member, provider);
    });
    CachedThreadSummary summary{
        .id = in.required(std::move(id)),
        .sessionID = in.required(std::move(sessionID)),
        .projectPath = in.required(std::move(projectPath)),
        .title = in.required(std::move(title)),
        .preview = in.required(std::move(preview)),
        .latestUserPreview = std::move(latestUserPreview),
        .latestAssistantPreview = std::move(latestAssistantPreview),
        .modifiedAt = in.required(std::move(modifiedAt)),
        .lastUserMessageAt = std::move(lastUserMessageAt),
        .lastMessageAt = std::move(lastMessageAt),
        .messageCount = in.required(messageCount),
        .kind = in.required(kind),
        .parentSessionID = std::move(parentSessionID),
        .agentID = std::move(agentID),
        .provider = provider,
    };
    if (!object || in.failed())
        return std::nullopt;
    return summary;
}

std::optional<ThreadSummaryCacheEntry> readEntry(simdjson::ondemand::value value)
{
    StrictReader in;
    std::optional<double> timestamp;
    std::optional<QDateTime> date;
    std::optional<qint64> fileSize, schemaVersion;
    bool hasSummary = false;
    std::optional<CachedThreadSummary> summary;
    const bool object = forEachMember(value, [&](std::string_view key, StrictReader::Value &member) {
        if (key == "modificationTimestamp") {
            in.real(member, timestamp);
        } else if (key == "modificationDate") {
            in.date(member, date);
        } else if (key == "fileSize") {
            in.integer(member, fileSize);
        } else if (key == "schemaVersion") {
            in.integer(member, schemaVersion);
        } else if (key == "summary" && !StrictReader::isNull(member)) {
            hasSummary = true;
            summary = readSummary(member);
        }
    });
    if (!object || in.failed() || !fileSize || (hasSummary && !summary))
        return std::nullopt;
    ThreadSummaryCacheEntry entry;
    if (timestamp)
        entry.modificationTimestamp = *timestamp;
    else if (date)
        entry.modificationTimestamp = double(date->toMSecsSinceEpoch()) / 1000.0;
    entry.fileSize = *fileSize;
    entry.summary = std::move(summary);
    entry.schemaVersion = int(schemaVersion.value_or(1));
    return entry;
}

} // namespace

namespace {

// The whole cache, entries in the order of their sorted paths.
void writeCache(CacheWriter &out, const ThreadSummaryCache &cache, const QHash<QString, QByteArray> &members = {})
{
    QStringList paths = cache.keys();
    std::ranges::sort(paths);
    out.beginMembers();
    for (const QString &path : std::as_const(paths)) {
        if (const auto member = members.constFind(path); member != members.constEnd()) {
            out.encodedMember(*member);
        } else {
            out.key(path);
            writeEntry(out, *cache.constFind(path));
        }
        out.flushWhenFull();
    }
    out.close();
}

} // namespace

QList<QByteArray> encodeThreadSummaryCache(const ThreadSummaryCache &cache, QThreadPool &pool,
    const std::function<void()> &alongside, const QHash<QString, QByteArray> &members)
{
    QStringList paths = cache.keys();
    std::ranges::sort(paths);
    // Pieces of at least 64 entries, a few for each thread, so that no thread is left with the last
    // large one.
    const qsizetype threads = qMax(pool.maxThreadCount(), 0) + 1;
    const qsizetype pieceCount = std::clamp<qsizetype>(paths.size() / 64, 1, 4 * threads);
    QList<QByteArray> pieces(pieceCount);
    SharedWork::run(pool, pieceCount + (alongside ? 1 : 0), [&](qsizetype piece) {
        if (piece == pieceCount)
            return alongside();
        const qsizetype begin = paths.size() * piece / pieceCount;
        const qsizetype end = paths.size() * (piece + 1) / pieceCount;
        CacheWriter out((end - begin) * 2048 + 2);
        if (piece == 0)
            out.beginMembers();
        else
            out.continueMembers();
        for (qsizetype index = begin; index < end; ++index) {
            if (const auto member = members.constFind(paths[index]); member != members.constEnd()) {
                out.encodedMember(*member);
            } else {
                out.key(paths[index]);
                writeEntry(out, *cache.constFind(paths[index]));
            }
        }
        if (piece + 1 == pieceCount)
            out.close();
        pieces[piece] = out.take();
    });
    return pieces;
}

QByteArray encodeThreadSummaryCacheMember(const QString &path, const ThreadSummaryCacheEntry &entry)
{
    CacheWriter out(path.size() + 2048);
    out.key(path);
    writeEntry(out, entry);
    QByteArray member = out.take();
    member.squeeze(); // a listing keeps one for every transcript it read until it saves
    return member;
}

QByteArray encodeThreadSummaryCache(const ThreadSummaryCache &cache)
{
    CacheWriter out(cache.size() * 2048);
    writeCache(out, cache);
    return out.take();
}

bool writeThreadSummaryCache(
    QIODevice &device, const ThreadSummaryCache &cache, const QHash<QString, QByteArray> &members)
{
    CacheWriter out(device);
    writeCache(out, cache, members);
    return out.flush();
}

namespace {

// A date as the file gives it back: whole seconds, within the range written, in UTC.
QDateTime dateAsWritten(const QDateTime &date)
{
    const QByteArray text = IsoDate::formatSeconds(date.toMSecsSinceEpoch());
    return QDateTime::fromMSecsSinceEpoch(
        IsoDate::parseMsecs(std::string_view(text.constData(), size_t(text.size())), false).value_or(0), Qt::UTC);
}

void dateAsWritten(std::optional<QDateTime> &date)
{
    if (date)
        date = dateAsWritten(*date);
}

// Whether the text reads back as it is: UTF-8 holds every valid UTF-16 text.
bool survivesTheFile(const QString &text)
{
    return text.isValidUtf16();
}

bool survivesTheFile(const std::optional<QString> &text)
{
    return !text || text->isValidUtf16();
}

} // namespace

std::optional<ThreadSummaryCacheEntry> threadSummaryCacheEntryAsWritten(
    const QString &path, ThreadSummaryCacheEntry entry)
{
    if (!survivesTheFile(path) || !std::isfinite(entry.modificationTimestamp))
        return std::nullopt;
    if (!entry.summary)
        return entry;
    CachedThreadSummary &summary = *entry.summary;
    if (!survivesTheFile(summary.id) || !survivesTheFile(summary.sessionID) || !survivesTheFile(summary.projectPath)
        || !survivesTheFile(summary.title) || !survivesTheFile(summary.parentSessionID)
        || !survivesTheFile(summary.agentID))
        return std::nullopt;
    summary.modifiedAt = dateAsWritten(summary.modifiedAt);
    dateAsWritten(summary.lastUserMessageAt);
    dateAsWritten(summary.lastMessageAt);
    return entry;
}

std::optional<ThreadSummaryCache> threadSummaryCacheAsWritten(const ThreadSummaryCache &cache)
{
    ThreadSummaryCache written = cache;
    for (auto it = written.begin(); it != written.end(); ++it) {
        auto entry = threadSummaryCacheEntryAsWritten(it.key(), std::move(*it));
        if (!entry)
            return std::nullopt;
        *it = std::move(*entry);
    }
    return written;
}

std::optional<ThreadSummaryCache> decodeThreadSummaryCache(QByteArrayView json)
{
    // The on-demand parser needs padding behind the text; the file's bytes have none.
    const simdjson::padded_string padded(json.data(), size_t(json.size()));
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    simdjson::ondemand::object root;
    if (parser.iterate(padded).get(document) || document.get_object().get(root))
        return std::nullopt;
    ThreadSummaryCache cache;
    for (auto member : root) {
        simdjson::ondemand::field field;
        std::string_view path;
        if (std::move(member).get(field) || field.unescaped_key().get(path))
            return std::nullopt;
        if (auto entry = readEntry(field.value()))
            cache.insert(QString::fromUtf8(path.data(), qsizetype(path.size())), std::move(*entry));
    }
    // Nothing may follow the object, and the walk must have ended well.
    if (document.current_location().error() != simdjson::OUT_OF_BOUNDS)
        return std::nullopt;
    return cache;
}

} // namespace ClaudeStorageService
