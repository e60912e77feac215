#include "usage/detail/usage_record_store.h"

#include "platform/regular_file.h"
#include "platform/store_file.h"
#include "usage/detail/binary_fields.h"

#include <cstring>

namespace {

constexpr QByteArrayView magic = "CVUSAGE1";
// 2: a stamp's UTC offset is applied (the records of version 1 took every clock time as UTC).
constexpr quint32 version = 2;

using BinaryFields::put;
using BinaryFields::putBytes;
using BinaryFields::take;
using BinaryFields::takeBytes;

quint64 checksum(QByteArrayView bytes)
{
    return quint64(qHashBits(bytes.data(), size_t(bytes.size()), 0));
}

} // namespace

namespace UsageRecordStore {

QByteArray encode(const SavedUsageLogs &logs)
{
    QByteArray out(magic.data(), magic.size());
    put(out, version);
    put(out, quint32(logs.size()));
    for (auto it = logs.cbegin(); it != logs.cend(); ++it) {
        const SavedUsageLog &log = it.value();
        putBytes(out, it.key().toUtf8());
        put(out, log.fileSize);
        put(out, quint8(log.modifiedAtNs.has_value()));
        put(out, log.modifiedAtNs.value_or(0));
        put(out, log.inode);
        put(out, log.device);
        put(out, log.resumeOffset);
        putBytes(out, log.tail);
        put(out, quint8(log.fallbackProjectPath.has_value()));
        putBytes(out, log.fallbackProjectPath.value_or(QString()).toUtf8());
        log.records->encode(out);
    }
    put(out, checksum(out));
    return out;
}

std::optional<SavedUsageLogs> decode(QByteArrayView bytes)
{
    quint64 sum = 0;
    if (bytes.size() < magic.size() + qsizetype(sizeof(sum)))
        return std::nullopt;
    QByteArrayView trailer = bytes.last(sizeof(sum));
    bytes.chop(sizeof(sum));
    if (!take(trailer, sum) || sum != checksum(bytes) || !bytes.startsWith(magic))
        return std::nullopt;
    QByteArrayView in = bytes.sliced(magic.size());
    quint32 storedVersion = 0, count = 0;
    if (!take(in, storedVersion) || storedVersion != version || !take(in, count))
        return std::nullopt;
    SavedUsageLogs logs;
    for (quint32 i = 0; i < count; ++i) {
        QByteArrayView path, tail, fallback;
        SavedUsageLog log;
        quint8 hasTime = 0, hasFallback = 0;
        qint64 modified = 0;
        if (!takeBytes(in, path) || !take(in, log.fileSize) || !take(in, hasTime) || !take(in, modified)
            || !take(in, log.inode) || !take(in, log.device) || !take(in, log.resumeOffset) || !takeBytes(in, tail)
            || !take(in, hasFallback) || !takeBytes(in, fallback))
            return std::nullopt;
        if (hasTime)
            log.modifiedAtNs = modified;
        log.tail = tail.toByteArray();
        if (hasFallback)
            log.fallbackProjectPath = QString::fromUtf8(fallback);
        auto records = ClaudeUsageFile::decode(in);
        if (!records)
            return std::nullopt;
        log.records = std::make_shared<const ClaudeUsageFile>(std::move(*records));
        logs.insert(QString::fromUtf8(path), std::move(log));
    }
    if (!in.isEmpty())
        return std::nullopt;
    return logs;
}

SavedUsageLogs read(const QString &path)
{
    QFile file;
    if (!RegularFile::openForReading(file, path))
        return {};
    return decode(file.readAll()).value_or(SavedUsageLogs());
}

bool write(const QString &path, const SavedUsageLogs &logs)
{
    return StoreFile::write(path, encode(logs)).has_value();
}

} // namespace UsageRecordStore
