// The JSON form of the thread-summary cache. Written and read by hand (the writer straight to UTF-8,
// the reader over simdjson) because the file holds one entry per transcript on disk and is read and
// replaced by every listing: with thousands of sessions the generic JSON path dominated the time of
// a listing that opens no transcript.

#include "storage/detail/iso_date.h"
#include "storage/thread_summary_cache.h"

#include <algorithm>
#include <cmath>
#include <simdjson.h>

using namespace Qt::StringLiterals;
using Element = simdjson::dom::element;

namespace ClaudeStorageService {

namespace {

class CacheWriter
{
public:
    explicit CacheWriter(qsizetype expectedSize) { m_out.reserve(expectedSize); }

    QByteArray take() { return std::move(m_out); }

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

    // An object's members follow; the next key needs no comma.
    void beginMembers()
    {
        open();
        m_first = true;
    }

private:
    void separate()
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
    }

    // JSON string escapes, and "\/" for every slash as the cache has always been written.
    void string(const QString &text)
    {
        static constexpr char hex[] = "0123456789abcdef";
        const QByteArray utf8 = text.toUtf8();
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

    QByteArray m_out;
    bool m_first = true;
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

// Strict reads of one object of the cache: a missing member or a null is absent, a member of the
// wrong type fails the whole object.
class StrictObject
{
public:
    explicit StrictObject(simdjson::dom::object object)
        : m_object(object)
    { }

    bool failed() const { return m_failed; }

    std::optional<Element> present(std::string_view key)
    {
        Element value;
        if (m_object.at_key(key).get(value) || value.is_null())
            return std::nullopt;
        return value;
    }

    // The member's text as a view into the parsed document.
    std::optional<std::string_view> optionalText(std::string_view key)
    {
        const auto value = present(key);
        if (!value)
            return std::nullopt;
        std::string_view text;
        if (value->get_string().get(text))
            return fail<std::string_view>();
        return text;
    }

    std::optional<QString> optionalString(std::string_view key)
    {
        const auto text = optionalText(key);
        if (!text)
            return std::nullopt;
        return QString::fromUtf8(text->data(), qsizetype(text->size()));
    }
    QString requiredString(std::string_view key) { return required(optionalString(key)); }

    std::optional<qint64> optionalInteger(std::string_view key)
    {
        const auto value = present(key);
        if (!value)
            return std::nullopt;
        if (int64_t integer; !value->get_int64().get(integer))
            return qint64(integer);
        // An integral number written with a fraction part ("5.0") is still a whole number.
        if (double number;
            !value->get_double().get(number) && number == std::trunc(number) && std::abs(number) < 9.2e18)
            return qint64(number);
        return fail<qint64>();
    }
    qint64 requiredInteger(std::string_view key) { return required(optionalInteger(key)); }

    std::optional<double> optionalNumber(std::string_view key)
    {
        const auto value = present(key);
        if (!value)
            return std::nullopt;
        if (double number; !value->get_double().get(number))
            return number;
        return fail<double>();
    }

    // Whole seconds only: a fraction is not a date of this file.
    std::optional<QDateTime> optionalDate(std::string_view key)
    {
        const auto text = optionalText(key);
        if (!text)
            return std::nullopt;
        const auto msecs = IsoDate::parseMsecs(*text, false);
        if (!msecs)
            return fail<QDateTime>();
        return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC);
    }
    QDateTime requiredDate(std::string_view key) { return required(optionalDate(key)); }

    template <RawEnum E> std::optional<E> optionalEnum(std::string_view key)
    {
        const auto raw = optionalString(key);
        if (!raw)
            return std::nullopt;
        const auto value = fromRawValue<E>(*raw);
        if (!value)
            return fail<E>();
        return value;
    }
    template <RawEnum E> E requiredEnum(std::string_view key) { return required(optionalEnum<E>(key)); }

private:
    template <class T> std::optional<T> fail()
    {
        m_failed = true;
        return std::nullopt;
    }
    template <class T> T required(std::optional<T> value)
    {
        if (!value)
            m_failed = true;
        return value.value_or(T{});
    }

    simdjson::dom::object m_object;
    bool m_failed = false;
};

std::optional<CachedThreadSummary> readSummary(const Element &value)
{
    simdjson::dom::object object;
    if (value.get_object().get(object))
        return std::nullopt;
    StrictObject in(object);
    CachedThreadSummary summary{
        .id = in.requiredString("id"),
        .sessionID = in.requiredString("sessionID"),
        .projectPath = in.requiredString("projectPath"),
        .title = in.requiredString("title"),
        .preview = in.requiredString("preview"),
        .latestUserPreview = in.optionalString("latestUserPreview"),
        .latestAssistantPreview = in.optionalString("latestAssistantPreview"),
        .modifiedAt = in.requiredDate("modifiedAt"),
        .lastUserMessageAt = in.optionalDate("lastUserMessageAt"),
        .lastMessageAt = in.optionalDate("lastMessageAt"),
        .messageCount = in.requiredInteger("messageCount"),
        .kind = in.requiredEnum<ClaudeThreadKind>("kind"),
        .parentSessionID = in.optionalString("parentSessionID"),
        .agentID = in.optionalString("agentID"),
        .provider = in.optionalEnum<AIProvider>("provider"),
    };
    if (in.failed())
        return std::nullopt;
    return summary;
}

std::optional<ThreadSummaryCacheEntry> readEntry(const Element &value)
{
    simdjson::dom::object object;
    if (value.get_object().get(object))
        return std::nullopt;
    StrictObject in(object);
    ThreadSummaryCacheEntry entry;
    if (const auto timestamp = in.optionalNumber("modificationTimestamp"))
        entry.modificationTimestamp = *timestamp;
    else if (const auto date = in.optionalDate("modificationDate"))
        entry.modificationTimestamp = double(date->toMSecsSinceEpoch()) / 1000.0;
    entry.fileSize = in.requiredInteger("fileSize");
    if (const auto summary = in.present("summary")) {
        entry.summary = readSummary(*summary);
        if (!entry.summary)
            return std::nullopt;
    }
    entry.schemaVersion = int(in.optionalInteger("schemaVersion").value_or(1));
    if (in.failed())
        return std::nullopt;
    return entry;
}

} // namespace

QByteArray encodeThreadSummaryCache(const ThreadSummaryCache &cache)
{
    QStringList paths = cache.keys();
    std::ranges::sort(paths);
    CacheWriter out(cache.size() * 2048);
    out.beginMembers();
    for (const QString &path : std::as_const(paths)) {
        out.key(path);
        writeEntry(out, cache.value(path));
    }
    out.close();
    return out.take();
}

std::optional<ThreadSummaryCache> decodeThreadSummaryCache(QByteArrayView json)
{
    simdjson::dom::parser parser;
    simdjson::dom::object root;
    if (parser.parse(json.data(), size_t(json.size())).get_object().get(root))
        return std::nullopt;
    ThreadSummaryCache cache;
    cache.reserve(qsizetype(root.size()));
    for (const auto field : root) {
        if (auto entry = readEntry(field.value))
            cache.insert(QString::fromUtf8(field.key.data(), qsizetype(field.key.size())), std::move(*entry));
    }
    return cache;
}

} // namespace ClaudeStorageService
