#pragma once

// Internal to the usage area: the usage records of every log as last read, saved in one file, so
// that a new loader (the application's next start) reads only the logs that changed since, and of
// a log that only grew, only what was appended to it.

#include "usage/claude_usage_entries.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

struct SavedUsageLog {
    // The log as it was found when it was read: what tells an unchanged log from a changed one.
    qint64 fileSize = 0;
    std::optional<qint64> modifiedAtNs;
    quint64 inode = 0;
    quint64 device = 0;
    // Where the lines read end: a read of the same log grown goes on from here. -1 when the log
    // did not end with a line feed (its last line may have been cut while it was written).
    qint64 resumeOffset = -1;
    // The bytes just before resumeOffset, to tell the same log grown from one written anew.
    QByteArray tail;
    std::optional<QString> fallbackProjectPath; // the project given to records that name none
    std::shared_ptr<const ClaudeUsageFile> records;
};

// By log path.
using SavedUsageLogs = QHash<QString, SavedUsageLog>;

namespace UsageRecordStore {

// The most bytes kept before a log's resume offset.
inline constexpr qsizetype tailLength = 256;

QByteArray encode(const SavedUsageLogs &logs);
// Absent when the bytes are not a store of this build, whole (a cut or damaged file is dropped).
std::optional<SavedUsageLogs> decode(QByteArrayView bytes);

// The saved logs; none when the file is missing or cannot be decoded.
SavedUsageLogs read(const QString &path);
// Replaces the file whole (its folder made when missing); false when it could not be written.
bool write(const QString &path, const SavedUsageLogs &logs);

} // namespace UsageRecordStore
