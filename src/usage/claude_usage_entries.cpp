#include "usage/claude_usage_entries.h"

#include "usage/detail/binary_fields.h"
#include "usage/detail/saturating.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

std::optional<QString> utf8Text(std::optional<std::string_view> bytes)
{
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(bytes->data(), qsizetype(bytes->size()));
}

std::optional<std::string_view> utf8Bytes(const std::optional<QString> &text, QByteArray &storage)
{
    if (!text)
        return std::nullopt;
    storage = text->toUtf8();
    return std::string_view(storage.constData(), size_t(storage.size()));
}

} // namespace

QDateTime ClaudeUsageEntry::timestamp() const
{
    return usageDateTime(timestampNs);
}

qint64 usageNanoseconds(const QDateTime &dateTime)
{
    return dateTime.toMSecsSinceEpoch() * 1'000'000;
}

QDateTime usageDateTime(qint64 nanoseconds)
{
    const qint64 milliseconds = nanoseconds / 1'000'000 - (nanoseconds % 1'000'000 < 0 ? 1 : 0);
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

qint64 ClaudeUsageFile::Record::totalTokens() const
{
    return saturatingAdd(saturatingAdd(inputTokens, outputTokens), saturatingAdd(cacheCreationTokens, cacheReadTokens));
}

ClaudeUsageEntry ClaudeUsageFile::entry(qsizetype index) const
{
    const Record &record = m_records[size_t(index)];
    return ClaudeUsageEntry{
        record.timestampNs,
        record.inputTokens,
        record.outputTokens,
        record.cacheCreationTokens,
        record.cacheReadTokens,
        text(record.model),
        utf8Text(messageId(record)),
        utf8Text(requestId(record)),
        text(record.projectPath),
        record.isSidechain != 0,
    };
}

std::optional<QString> ClaudeUsageFile::text(qint32 index) const
{
    if (index < 0 || index >= m_texts.size())
        return std::nullopt;
    return m_texts.at(index);
}

std::optional<std::string_view> ClaudeUsageFile::messageId(const Record &record) const
{
    return idBytes(record.messageIdOffset, record.messageIdLength);
}

std::optional<std::string_view> ClaudeUsageFile::requestId(const Record &record) const
{
    return idBytes(record.requestIdOffset, qint32(record.requestIdLength));
}

std::optional<std::string_view> ClaudeUsageFile::idBytes(qint32 offset, qint32 length) const
{
    if (offset < 0)
        return std::nullopt;
    return std::string_view(m_ids.constData() + offset, size_t(length));
}

qint32 ClaudeUsageFile::addId(std::optional<std::string_view> id, qint32 *length)
{
    *length = 0;
    if (!id)
        return -1;
    const auto offset = qint32(m_ids.size());
    m_ids.append(id->data(), qsizetype(id->size()));
    *length = qint32(id->size());
    return offset;
}

void ClaudeUsageFile::append(const ClaudeUsageEntry &entry)
{
    Record record;
    record.timestampNs = entry.timestampNs;
    record.inputTokens = entry.inputTokens;
    record.outputTokens = entry.outputTokens;
    record.cacheCreationTokens = entry.cacheCreationTokens;
    record.cacheReadTokens = entry.cacheReadTokens;
    record.isSidechain = entry.isSidechain ? 1 : 0;
    record.model = entry.model ? addText(*entry.model) : -1;
    record.projectPath = entry.projectPath ? addText(*entry.projectPath) : -1;
    QByteArray messageStorage, requestStorage;
    append(record, utf8Bytes(entry.messageId, messageStorage), utf8Bytes(entry.requestId, requestStorage));
}

void ClaudeUsageFile::append(
    Record record, std::optional<std::string_view> messageId, std::optional<std::string_view> requestId)
{
    record.messageIdOffset = addId(messageId, &record.messageIdLength);
    qint32 requestIdLength = 0;
    record.requestIdOffset = addId(requestId, &requestIdLength);
    record.requestIdLength = quint32(requestIdLength);
    m_records.push_back(record);
}

qint32 ClaudeUsageFile::addText(const QString &text)
{
    m_texts.append(text);
    return qint32(m_texts.size() - 1);
}

void ClaudeUsageFile::appendFrom(const ClaudeUsageFile &later)
{
    std::vector<qint32> texts(size_t(later.m_texts.size()));
    for (qsizetype i = 0; i < later.m_texts.size(); ++i) {
        const qsizetype found = m_texts.indexOf(later.m_texts[i]);
        texts[size_t(i)] = found >= 0 ? qint32(found) : addText(later.m_texts[i]);
    }
    const auto mapped = [&](qint32 index) { return index < 0 ? -1 : texts[size_t(index)]; };
    m_records.reserve(m_records.size() + later.m_records.size());
    for (Record record : later.m_records) {
        record.model = mapped(record.model);
        record.projectPath = mapped(record.projectPath);
        append(record, later.messageId(record), later.requestId(record));
    }
}

namespace {

using BinaryFields::put;
using BinaryFields::putBytes;
using BinaryFields::take;
using BinaryFields::takeBytes;

} // namespace

void ClaudeUsageFile::encode(QByteArray &out) const
{
    put(out, quint32(sizeof(Record)));
    put(out, quint32(m_texts.size()));
    for (const QString &text : m_texts)
        putBytes(out, text.toUtf8());
    putBytes(out, m_ids);
    put(out, quint32(m_records.size()));
    out.append(reinterpret_cast<const char *>(m_records.data()), qsizetype(m_records.size() * sizeof(Record)));
}

std::optional<ClaudeUsageFile> ClaudeUsageFile::decode(QByteArrayView &in)
{
    ClaudeUsageFile file;
    quint32 recordSize = 0, texts = 0, records = 0;
    if (!take(in, recordSize) || recordSize != sizeof(Record) || !take(in, texts) || texts > quint32(in.size()))
        return std::nullopt;
    file.m_texts.reserve(texts);
    for (quint32 i = 0; i < texts; ++i) {
        QByteArrayView text;
        if (!takeBytes(in, text))
            return std::nullopt;
        file.m_texts.append(QString::fromUtf8(text));
    }
    QByteArrayView ids;
    if (!takeBytes(in, ids) || !take(in, records) || in.size() / qsizetype(sizeof(Record)) < qsizetype(records))
        return std::nullopt;
    file.m_ids = ids.toByteArray();
    file.m_records.resize(records);
    std::memcpy(file.m_records.data(), in.data(), records * sizeof(Record));
    in = in.sliced(qsizetype(records * sizeof(Record)));
    const auto textValid = [&](qint32 index) { return index >= -1 && index < qint32(texts); };
    const auto idValid = [&](qint32 offset, qint64 length) {
        return offset == -1 || (offset >= 0 && length >= 0 && offset + length <= file.m_ids.size());
    };
    for (const Record &record : file.m_records) {
        if (!textValid(record.model) || !textValid(record.projectPath)
            || !idValid(record.messageIdOffset, record.messageIdLength)
            || !idValid(record.requestIdOffset, record.requestIdLength))
            return std::nullopt;
    }
    return file;
}

qsizetype ClaudeUsageFile::byteSize() const
{
    qsizetype bytes = qsizetype(sizeof(*this) + m_records.capacity() * sizeof(Record)) + m_ids.capacity();
    for (const QString &text : m_texts)
        bytes += text.capacity() * 2;
    return bytes;
}

ClaudeUsageEntries ClaudeUsageEntries::fromList(const QList<ClaudeUsageEntry> &entries)
{
    auto file = std::make_shared<ClaudeUsageFile>();
    for (const ClaudeUsageEntry &entry : entries)
        file->append(entry);
    ClaudeUsageEntries result;
    auto data = std::make_shared<Data>();
    data->refs.reserve(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i)
        data->refs.push_back({ 0, quint32(i) });
    data->files.push_back(std::move(file));
    data->indexTexts();
    result.m_data = std::move(data);
    return result;
}

ClaudeUsageEntries ClaudeUsageEntries::merge(std::vector<std::shared_ptr<const ClaudeUsageFile>> files)
{
    struct Keyed {
        qint64 timestampNs;
        quint32 file;
        quint32 record;
    };
    std::vector<Keyed> keyed;
    size_t total = 0;
    for (const auto &file : files)
        total += file->records().size();
    keyed.reserve(total);
    for (size_t f = 0; f < files.size(); ++f) {
        const auto &records = files[f]->records();
        for (size_t r = 0; r < records.size(); ++r)
            keyed.push_back({ records[r].timestampNs, quint32(f), quint32(r) });
    }
    std::ranges::sort(keyed, [](const Keyed &a, const Keyed &b) {
        return std::tie(a.timestampNs, a.file, a.record) < std::tie(b.timestampNs, b.file, b.record);
    });
    const auto recordOf
        = [&](const Keyed &entry) -> const Record & { return files[entry.file]->records()[entry.record]; };

    // Every answer (message id) once, with whether a main conversation names it, and its groups of
    // records by request id: a short list per answer, as an answer seldom has more than one. The
    // answers are found file by file, in the order the records lie in memory, through a table open
    // to probing (no allocation per answer).
    struct Answer {
        std::string_view messageId;
        bool namedByMain = false;
        qint32 firstGroup = -1;
    };
    struct Group {
        std::string_view requestId;
        size_t kept; // into keyed
        qint64 tokens;
        qint32 next;
    };
    std::vector<size_t> firstOfFile(files.size(), 0);
    for (size_t f = 1; f < files.size(); ++f)
        firstOfFile[f] = firstOfFile[f - 1] + files[f - 1]->records().size();
    std::vector<Answer> answers;
    std::vector<Group> groups;
    std::vector<qint32> answerOf(total, -1); // by file, then record
    struct Slot {
        size_t hash = 0;
        qint32 answer = -1;
    };
    size_t capacity = 16;
    while (capacity < 2 * total)
        capacity *= 2;
    std::vector<Slot> table(capacity);
    const std::hash<std::string_view> hashOf;
    for (size_t f = 0; f < files.size(); ++f) {
        const ClaudeUsageFile &file = *files[f];
        const auto &records = file.records();
        for (size_t r = 0; r < records.size(); ++r) {
            const auto messageId = file.messageId(records[r]);
            if (!messageId)
                continue;
            const size_t hash = hashOf(*messageId);
            size_t slot = hash & (capacity - 1);
            while (table[slot].answer >= 0
                && (table[slot].hash != hash || answers[size_t(table[slot].answer)].messageId != *messageId))
                slot = (slot + 1) & (capacity - 1);
            if (table[slot].answer < 0) {
                table[slot] = { hash, qint32(answers.size()) };
                answers.push_back({ *messageId });
            }
            answerOf[firstOfFile[f] + r] = table[slot].answer;
            if (!records[r].isSidechain)
                answers[size_t(table[slot].answer)].namedByMain = true;
        }
    }

    std::vector<bool> keep(keyed.size(), true);
    for (size_t i = 0; i < keyed.size(); ++i) {
        const qint32 answerIndex = answerOf[firstOfFile[keyed[i].file] + keyed[i].record];
        if (answerIndex < 0)
            continue;
        const ClaudeUsageFile &file = *files[keyed[i].file];
        const Record &record = recordOf(keyed[i]);
        Answer &answer = answers[size_t(answerIndex)];
        if (record.isSidechain && answer.namedByMain) {
            keep[i] = false; // a replay of the main conversation's answer
            continue;
        }
        const auto requestId = file.requestId(record);
        if (!requestId)
            continue;
        const qint64 tokens = record.totalTokens();
        qint32 *link = &answer.firstGroup;
        while (*link >= 0 && groups[size_t(*link)].requestId != *requestId)
            link = &groups[size_t(*link)].next;
        if (*link < 0) {
            *link = qint32(groups.size());
            groups.push_back({ *requestId, i, tokens, -1 });
            continue;
        }
        Group &group = groups[size_t(*link)];
        if (tokens >= group.tokens) {
            keep[group.kept] = false;
            group.kept = i;
            group.tokens = tokens;
        } else {
            keep[i] = false;
        }
    }

    auto data = std::make_shared<Data>();
    data->refs.reserve(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i) {
        if (keep[i])
            data->refs.push_back({ keyed[i].file, keyed[i].record });
    }
    data->files = std::move(files);
    data->indexTexts();
    ClaudeUsageEntries result;
    result.m_data = std::move(data);
    return result;
}

void ClaudeUsageEntries::Data::indexTexts()
{
    // Each text of a file's table is looked up once: from the file's text index to the entries'
    // (-2 while not looked up yet), for all tables one after another.
    std::vector<qsizetype> firstText;
    firstText.reserve(files.size());
    qsizetype textCount = 0;
    for (const auto &file : files) {
        firstText.push_back(textCount);
        textCount += file->textCount();
    }
    std::vector<qint32> modelOfText(size_t(textCount), -2);
    std::vector<qint32> pathOfText(size_t(textCount), -2);
    QHash<QString, qint32> modelIndices;
    QHash<QString, qint32> pathIndices;
    const auto indexOf = [&](quint32 fileIndex, qint32 text, std::vector<qint32> &ofText,
                             QHash<QString, qint32> &indices, QList<QString> &texts) -> qint32 {
        if (text < 0 || text >= files[fileIndex]->textCount())
            return -1;
        qint32 &index = ofText[size_t(firstText[fileIndex] + text)];
        if (index == -2) {
            const QString value = *files[fileIndex]->text(text);
            const auto found = indices.constFind(value);
            if (found != indices.cend()) {
                index = *found;
            } else {
                index = qint32(texts.size());
                indices.insert(value, index);
                texts.append(value);
            }
        }
        return index;
    };
    for (Ref &ref : refs) {
        const Record &record = files[ref.file]->records()[ref.record];
        ref.model = indexOf(ref.file, record.model, modelOfText, modelIndices, models);
        ref.projectPath = indexOf(ref.file, record.projectPath, pathOfText, pathIndices, projectPaths);
    }
}

const ClaudeUsageFile &ClaudeUsageEntries::fileOf(qsizetype index) const
{
    return *m_data->files[m_data->refs[size_t(index)].file];
}

const ClaudeUsageEntries::Record &ClaudeUsageEntries::record(qsizetype index) const
{
    const Ref ref = m_data->refs[size_t(index)];
    return m_data->files[ref.file]->records()[ref.record];
}

std::optional<QString> ClaudeUsageEntries::model(qsizetype index) const
{
    return fileOf(index).text(record(index).model);
}

std::optional<QString> ClaudeUsageEntries::projectPath(qsizetype index) const
{
    return fileOf(index).text(record(index).projectPath);
}

const QList<QString> &ClaudeUsageEntries::models() const
{
    static const QList<QString> none;
    return m_data ? m_data->models : none;
}

const QList<QString> &ClaudeUsageEntries::projectPaths() const
{
    static const QList<QString> none;
    return m_data ? m_data->projectPaths : none;
}

ClaudeUsageEntry ClaudeUsageEntries::at(qsizetype index) const
{
    return fileOf(index).entry(m_data->refs[size_t(index)].record);
}

QList<ClaudeUsageEntry> ClaudeUsageEntries::toList() const
{
    QList<ClaudeUsageEntry> list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(at(i));
    return list;
}
