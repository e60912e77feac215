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

// A file read whole, but only when it is small: for files an agent names (edit targets, plans), where
// any path may lead to a FIFO, a device or a huge file.
struct BoundedTextRead {
    enum class Outcome {
        Text, // a regular file of at most the limit, decoded as UTF-8 (invalid bytes replaced)
        Missing, // nothing exists under the path
        Refused, // not a regular file, larger than the limit, or unreadable
    };
    Outcome outcome = Outcome::Missing;
    QString text;

    bool operator==(const BoundedTextRead &) const = default;
};

// Reads the file when it is a regular file of at most `maxBytes`; never blocks on a FIFO and never
// reads more than `maxBytes` + 1 bytes.
BoundedTextRead readBoundedTextFile(const QString &path, qint64 maxBytes);

struct SizeAndModificationTime {
    quint64 size = 0;
    std::optional<double> modificationTime; // seconds since 1970

    bool operator==(const SizeAndModificationTime &) const = default;
};

// The file's size and modification time; nothing when its attributes cannot be read.
std::optional<SizeAndModificationTime> fileSizeAndModificationTime(const QString &path);

} // namespace FileReads
