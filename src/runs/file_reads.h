#pragma once

#include <QString>

#include <optional>

// Small synchronous file reads that transcript sync runs while it follows a live run's files.
// Unreadable files count as absent; nothing is reported.
namespace FileReads {

// The whole file as UTF-8 text; nothing when it is missing, unreadable or not valid UTF-8.
std::optional<QString> readUtf8File(const QString &path);

// How a tail's bytes become text: strictly (bytes that are not UTF-8 make the tail unreadable) or
// leniently (each bad sequence becomes U+FFFD, so one broken line does not hide the others).
enum class TailDecoding { Strict, Lenient };

// The complete lines among the last `byteCount` bytes of a UTF-8 text file (the whole file when it
// is smaller); nothing when the file cannot be read, is empty or (strictly decoded) not UTF-8, or
// the tail holds no complete line.
std::optional<QString> readTextFileTail(
    const QString &path, qint64 byteCount, TailDecoding decoding = TailDecoding::Strict);

struct SizeAndModificationTime {
    quint64 size = 0;
    std::optional<double> modificationTime; // seconds since 1970

    bool operator==(const SizeAndModificationTime &) const = default;
};

// The file's size and modification time; nothing when its attributes cannot be read.
std::optional<SizeAndModificationTime> fileSizeAndModificationTime(const QString &path);

} // namespace FileReads
